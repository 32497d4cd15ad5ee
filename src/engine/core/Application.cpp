/*
 * Keeps the application's facts and the quit request in one function-local State, which every
 * getter and setter reaches through S(). It is built on first use, so a getter called before any
 * setter returns the defaults below.
 */
#include "engine/core/Application.h"

#include <algorithm>

namespace eng {

namespace {
struct State {
    std::string version = WG_VERSION;
    std::string persistent = ".";
    std::string resources = WG_SOURCE_RESOURCES;
    std::string language;
    bool headless = false;
    int quality = 1;
    bool quit = false;
    int exitCode = 0;
};
State& S() {
    static State s;
    return s;
}
} // namespace

const std::string& Application::Version() { return S().version; }
const std::string& Application::PersistentDataPath() { return S().persistent; }
// Strips trailing slashes, so "/data//" is stored as "/data". The loop stops at one character,
// which keeps the root "/" intact.
void Application::SetPersistentDataPath(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    S().persistent = std::move(path);
}
const std::string& Application::ResourcesPath() { return S().resources; }
void Application::SetResourcesPath(std::string path) { S().resources = std::move(path); }
bool Application::IsHeadless() { return S().headless; }
void Application::SetHeadless(bool headless) { S().headless = headless; }

const std::vector<std::string>& Application::QualityNames() {
    static const std::vector<std::string> names = {"Low", "Medium", "High"};
    return names;
}
int Application::QualityLevel() { return S().quality; }
// Ignores the second argument and clamps the level to the indexes of QualityNames: with three
// names, -1 becomes 0 and 7 becomes 2.
void Application::SetQualityLevel(int level, bool) {
    S().quality = std::clamp(level, 0, static_cast<int>(QualityNames().size()) - 1);
}

const std::string& Application::SystemLanguage() { return S().language; }
void Application::SetSystemLanguage(std::string code) { S().language = std::move(code); }

// Only records the request. A second call replaces the exit code.
void Application::Quit(int exitCode) {
    S().quit = true;
    S().exitCode = exitCode;
}
bool Application::QuitRequested() { return S().quit; }
int Application::ExitCode() { return S().exitCode; }

} // namespace eng
