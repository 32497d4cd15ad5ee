#pragma once
// Localization: every player-visible text is a key ("KEY.2832") looked up in the dictionary of the
// current language, loaded from the text resource "Data/Language/<code>" (lines key=text;). A key
// without an entry shows as the key itself.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/Enums.h"
#include "engine/serial/OrderedMap.h"
#include "runtime/Singleton.h"

namespace wg {

// The one-operation interface the Localization facade holds.
class ILocalizationManager {
public:
    virtual ~ILocalizationManager() = default;
    virtual std::string GetString(std::string_view key) = 0;
};

// Static facade over the manager that registered itself last.
class Localization {
public:
    static void SetManager(ILocalizationManager* m) { manager_ = m; }
    static ILocalizationManager* Manager() { return manager_; }
    // The text of `key`, or the key itself when no manager is registered.
    static std::string GetString(std::string_view key) { return manager_ ? manager_->GetString(key) : std::string(key); }

private:
    static inline ILocalizationManager* manager_ = nullptr;
};

// One parsed language file.
struct LanguageFile {
    std::unordered_map<std::string, std::string> entries; // key -> text; a later line wins
    std::vector<std::string> messages;                    // the texts in file order
    std::vector<std::string> badLines;                    // lines without "=" or with "=" first
};

// Parses key=value lines: lines split at every CR and LF; trailing ";" removed; key and value
// trimmed of blanks and double quotes; backslash-n in a value becomes a line break; the value may
// hold further "=".
LanguageFile ParseLanguageFile(std::string_view text);

class LocalizationManager : public ILocalizationManager {
public:
    static constexpr std::string_view DEFAULT_LANGUAGE = "en-US";
    static LocalizationManager& Instance() { return Singleton<LocalizationManager>::Instance(); }

    LocalizationManager();
    ~LocalizationManager() override;

    // Reads the stored choice ("UseSystemLanguage", "Language") and loads the dictionary.
    void Init();
    std::string GetSystemLanguage() const;
    // (Re)loads the dictionary of CurrentLanguage(). A language code that is not one of the known
    // codes is replaced by en-US before any resource path is built from it.
    void LoadDict();

    std::string GetString(std::string_view key) override;
    std::string GetStringOrg(std::string_view key);
    // The text of the name key of an attribute kind, or "" when the kind has none.
    std::string GetPropertyName(Common::HERO_ATTR_TYPE type);
    Common::HERO_ATTR_TYPE GetPropertyByKeyName(std::string_view keyName) const;

    std::string CurrentLanguage() const { return useSystemLanguage ? systemLanguage : userLanguage; }
    // Whether `code` names a language file the game may load.
    bool IsKnownLanguage(std::string_view code) const;

    // Device language (the engine's enumeration number) -> code, in insertion order.
    eng::OrderedMap<int, std::string> Languages;
    bool useSystemLanguage = false;
    std::string systemLanguage;
    std::string userLanguage;
    std::unordered_map<std::string, std::string> Dict;
    std::unordered_map<std::string, std::string> DictOrg;
    eng::OrderedMap<std::int32_t, std::string> messges;
    eng::OrderedMap<Common::HERO_ATTR_TYPE, std::string> strDic;

    // Where texts come from (the built-in resources unless replaced) and the device language
    // number (from the environment's locale unless replaced). For tests and other platforms.
    std::function<std::optional<std::string>(std::string_view)> loadText;
    std::function<int()> deviceLanguage;

    static constexpr int kUnknownDeviceLanguage = 42;

private:
    std::optional<std::string> Text(std::string_view path) const;
};

} // namespace wg
