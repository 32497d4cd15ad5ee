#pragma once
// Stored preferences: integers and strings by key, kept in "prefs.json" in the persistent folder.
// Changes are held in memory until Save (the game saves when it changes a setting).
#include <string>
#include <string_view>

namespace eng {

class Prefs {
public:
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static bool Save();
    // Forgets what is in memory and reads the file again (a new persistent folder, tests).
    static void Reload();
    static std::string FilePath();
};

} // namespace eng
