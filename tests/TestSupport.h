#pragma once
// Shared test set-up: every test process gets a temporary user folder of its own, never the real
// home folder, and every component type registered, as the game registers them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace wgtest {

class Environment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
};

// A fresh, empty folder for this test (removed at exit of the process).
std::string TempDir(const std::string& name);

// Exit code (-1 when it did not exit normally) and everything the command wrote on stdout and stderr.
struct RunResult {
    int code;
    std::string output;
};
RunResult RunCommand(const std::string& command);
// The game executable of this build, run with `args`.
RunResult RunGame(const std::string& args);

// The whole text of a file; empty when it cannot be read.
std::string Slurp(const std::filesystem::path& file);

} // namespace wgtest
