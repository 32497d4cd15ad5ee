#pragma once
// Facts about the running application: version, folders, graphics quality, the device language,
// and the quit request. The app layer fills them in at start-up.
#include <string>
#include <vector>

namespace eng {

class Application {
public:
    static const std::string& Version();
    // The per-user folder for saves, preferences and logs (no trailing slash).
    static const std::string& PersistentDataPath();
    static void SetPersistentDataPath(std::string path);
    // The folder of built-in resources (Resources/ beside the executable, or the source tree's).
    static const std::string& ResourcesPath();
    static void SetResourcesPath(std::string path);
    static bool IsHeadless();
    static void SetHeadless(bool headless);
    static bool IsEditor() { return false; }

    static const std::vector<std::string>& QualityNames();
    static int QualityLevel();
    static void SetQualityLevel(int level, bool applyExpensiveChanges = true);

    // Device language as a code such as "en-US" (empty when unknown); set by the app layer.
    static const std::string& SystemLanguage();
    static void SetSystemLanguage(std::string code);

    static void Quit(int exitCode = 0);
    static bool QuitRequested();
    static int ExitCode();
};

} // namespace eng
