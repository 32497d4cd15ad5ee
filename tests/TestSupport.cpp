#include "TestSupport.h"

#include <unistd.h>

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
    std::error_code ec;
    std::filesystem::remove_all(Root(), ec);
}

std::string TempDir(const std::string& name) {
    auto dir = Root() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

} // namespace wgtest
