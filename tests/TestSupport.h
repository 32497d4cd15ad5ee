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

} // namespace wgtest
