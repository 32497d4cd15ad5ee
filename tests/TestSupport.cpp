/*
 * Gives each test process its own folder below the system temp directory and runs shell commands
 * with their output captured. Environment::SetUp must run first, because it sets the root folder
 * in which TempDir creates its folders; TearDown removes that root with everything in it.
 */
#include "TestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/Registration.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Prefs.h"

namespace wgtest {

namespace {
std::filesystem::path& Root() {
    static std::filesystem::path root;
    return root;
}
} // namespace

void Environment::SetUp() {
    Root() = std::filesystem::temp_directory_path() / ("wg-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(Root());
    std::filesystem::create_directories(Root() / "user");
    eng::Application::SetPersistentDataPath((Root() / "user").string());
    eng::Application::SetResourcesPath(WG_STAGED_RESOURCES);
    eng::Application::SetHeadless(true);
    eng::Prefs::Reload();
    eng::Console::SetQuiet(true);
    wg::RegisterAllComponents();
}

void Environment::TearDown() {
    // With the error code overload, a failed removal is ignored instead of throwing while the
    // tests shut down.
    std::error_code ec;
    std::filesystem::remove_all(Root(), ec);
}

std::string TempDir(const std::string& name) {
    auto dir = Root() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

RunResult RunCommand(const std::string& command) {
    RunResult r{-1, {}};
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    // Reading to the end first keeps the command from blocking on a full pipe. pclose returns a
    // wait status, so the exit code must be extracted; a command killed by a signal gives -1.
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

RunResult RunGame(const std::string& args) { return RunCommand(std::string(WG_BINARY_DIR) + "/waveguard " + args); }

std::string Slurp(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace wgtest
