/*
 * Picks the game's language, loads its key=text file and answers text lookups from the result. The
 * constructor fills the fixed tables and registers the object with the Localization facade, but
 * the dictionary stays empty until Init or LoadDict runs, so lookups before that give back their
 * keys. Init settles the device and stored codes first, then LoadDict checks the one in force,
 * fetches its resource, has ParseLanguageFile split it and moves the pieces into the member maps.
 * Lookups read those maps at call time, so a reload changes the answers given afterwards.
 */
#include "runtime/LocalizationManager.h"

#include "runtime/Local.h"

#include <cctype>
#include <cstdlib>

#include "engine/assets/Resources.h"
#include "engine/core/Prefs.h"
#include "runtime/Debug.h"

namespace wg {

namespace {

bool IsTrimmed(char c) { return c == '"' || c == ' ' || c == '\t'; }

// Gives a view into the caller's text, not a copy, so the caller must copy it before that text
// goes away. Quotes and blanks are stripped in any mix and number: a piece reading "Hi" with
// quotes and spaces around it comes out as the bare Hi.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsTrimmed(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsTrimmed(s.back())) s.remove_suffix(1);
    return s;
}

// Knows just the one escape. A backslash before any other character, or at the very end, is copied
// as it stands, so the bounds test on i + 1 also keeps a final lone backslash.
std::string Unescape(std::string_view v) {
    std::string out;
    out.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size() && v[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += v[i];
        }
    }
    return out;
}

// Device languages by their engine enumeration number, with the ISO 639-1 code that a desktop
// locale (LANG=de_DE.UTF-8) names them by.
struct DeviceLanguage {
    int number;
    std::string_view code;
    std::string_view iso;
};
constexpr DeviceLanguage kDeviceLanguages[] = {
    {42, "systemLanguage", ""}, {10, "en-US", "en"}, {14, "fr-FR", "fr"}, {21, "it-IT", "it"},
    {15, "de-DE", "de"},        {34, "es-ES", "es"}, {30, "ru-RU", "ru"}, {23, "ko-KR", "ko"},
    {22, "ja-JP", "ja"},        {28, "pt-BR", "pt"}, {1, "ar-AE", "ar"},  {2, "ms-MY", "eu"},
    {26, "nb-NO", "nb"},        {9, "nl-NL", "nl"},  {36, "th-TH", "th"}, {37, "tr-TR", "tr"},
    {39, "vi-VN", "vi"},        {20, "id-ID", "id"}, {6, "zh-CN", "zh"},  {35, "sv-SE", "sv"},
    {17, "he-IL", "he"},        {8, "da-DK", "da"},  {29, "ro-MO", "ro"}, {12, "fp-PH", "fo"},
    {7, "cs-CZ", "cs"},         {27, "pl-PL", "pl"},
};

// The device language number of the desktop locale; languages the table does not list get the
// number of one it does not hold (Greek, 13), which reads as English.
int LocaleDeviceLanguage() {
    // The order follows POSIX: LC_ALL overrides LC_MESSAGES, which overrides LANG. A variable set
    // to an empty string counts as unset.
    const char* env = std::getenv("LC_ALL");
    if (!env || !*env) env = std::getenv("LC_MESSAGES");
    if (!env || !*env) env = std::getenv("LANG");
    std::string_view locale = env ? env : "";
    // No locale, or the plain C locale in forms such as "C.UTF-8", means English, number 10 in the
    // table.
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) return 10;
    std::string iso;
    // Keeps the letters before the first other character, so "de_DE.UTF-8" gives "de" and number
    // 15. The region plays no part: "pt_PT" also finds the pt-BR row, 28.
    for (char c : locale) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        iso += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const auto& d : kDeviceLanguages)
        if (!d.iso.empty() && d.iso == iso) return d.number;
    return 13;
}

} // namespace

LanguageFile ParseLanguageFile(std::string_view text) {
    LanguageFile out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Moving past the end on the last line is what stops the loop, since start may equal the
        // size when the text ends in a line break. A CR LF pair yields an empty line between its
        // two characters, which is skipped below.
        start = end == std::string_view::npos ? text.size() + 1 : end + 1;
        if (line.empty()) continue;
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || eq == 0) {
            out.badLines.emplace_back(line);
            continue;
        }
        // Semicolons go before the quotes are trimmed, so one inside the quotes survives: "Hi;";
        // loses its last semicolon, then its quotes, and leaves Hi; as the text.
        std::string_view body = line;
        while (!body.empty() && body.back() == ';') body.remove_suffix(1);
        std::string key(Trim(body.substr(0, eq)));
        // For the line KEY=; the body is KEY= with size 4, and eq + 1 is 4 too, so the value is
        // empty. The cap keeps substr from throwing on a start past the end.
        std::string value = Unescape(Trim(body.substr(std::min(eq + 1, body.size()))));
        // Must copy here, because the next line moves the value away. A repeated key replaces its
        // entry yet adds another message, so messages can outnumber entries.
        out.entries.insert_or_assign(key, value);
        out.messages.push_back(std::move(value));
    }
    return out;
}

LocalizationManager::LocalizationManager() {
    for (const auto& d : kDeviceLanguages) Languages.insert_or_assign(d.number, std::string(d.code));
    using H = Common::HERO_ATTR_TYPE;
    // Maps attribute kinds to text keys rather than texts, so the names follow a language change
    // without rebuilding this table. A kind left out here gets an empty name from GetPropertyName.
    const std::pair<H, const char*> names[] = {
        {H::HERO_ATTR_Strength, "KEY.968"},          {H::HERO_ATTR_Intelligence, "KEY.970"},
        {H::HERO_ATTR_Agility, "KEY.969"},           {H::HERO_ATTR_HP, "KEY.2660"},
        {H::HERO_ATTR_AttackDamage, "KEY.2363"},     {H::HERO_ATTR_AbilityPower, "KEY.2383"},
        {H::HERO_ATTR_Armor, "KEY.2384"},            {H::HERO_ATTR_MagicResistance, "KEY.2385"},
        {H::HERO_ATTR_Critical, "KEY.2386"},         {H::HERO_ATTR_MagicCritical, "KEY.2387"},
        {H::HERO_ATTR_HPRegen, "KEY.2388"},          {H::HERO_ATTR_MPRegen, "KEY.2389"},
        {H::HERO_ATTR_HPAtkRecovery, "KEY.2369"},    {H::HERO_ATTR_HitRate, "KEY.4130"},
        {H::HERO_ATTR_Dodge, "KEY.2371"},            {H::HERO_ATTR_ArmorPenetration, "KEY.2372"},
        {H::HERO_ATTR_MagicResistIgnore, "KEY.2373"}, {H::HERO_ATTR_ManaCostReduction, "KEY.2374"},
        {H::HERO_ATTR_Heal, "KEY.2375"},             {H::HERO_ATTR_LifeSteal, "KEY.2391"},
        {H::HERO_ATTR_HPSupply, "KEY.2376"},         {H::HERO_ATTR_MPSupply, "KEY.2377"},
        {H::HERO_ATTR_AttackSpeed, "KEY.7388"},      {H::HERO_ATTR_PhysicsImmunization, "KEY.7389"},
        {H::HERO_ATTR_MagicImmunization, "KEY.7390"}, {H::HERO_ATTR_Toughness, "KEY.6013"},
        {H::HERO_ATTR_SHealHp, "KEY.6638"},          {H::HERO_ATTR_MagicArrows, "KEY.8112"},
        {H::HERO_ATTR_Wild, "KEY.8110"},             {H::HERO_ATTR_PoisonousBall, "KEY.8111"},
        {H::HERO_ATTR_SkillLevel, "KEY.4134"},
    };
    for (const auto& [type, key] : names) strDic.insert_or_assign(type, key);
    Localization::SetManager(this);
    // The duration texts ("d", "h", ...) are read through whichever manager is registered.
    Local::translate = [](const std::string& key) { return Localization::GetString(key); };
}

// Unregisters only while this object is still the registered one; a manager created later keeps
// its place. The translate hook captures nothing and goes through the facade, so it stays valid
// after this and then returns the key.
LocalizationManager::~LocalizationManager() {
    if (Localization::Manager() == this) Localization::SetManager(nullptr);
}

std::optional<std::string> LocalizationManager::Text(std::string_view path) const {
    return loadText ? loadText(path) : eng::Resources::LoadText(path);
}

// The flag and both codes must be set before LoadDict, which reads them through CurrentLanguage.
void LocalizationManager::Init() {
    useSystemLanguage = eng::Prefs::GetInt("UseSystemLanguage", 0) == 1;
    systemLanguage = GetSystemLanguage();
    userLanguage = eng::Prefs::GetString("Language", DEFAULT_LANGUAGE);
    LoadDict();
}

std::string LocalizationManager::GetSystemLanguage() const {
    int device = deviceLanguage ? deviceLanguage() : LocaleDeviceLanguage();
    // Tested before the table, because the table does hold 42, with the placeholder
    // "systemLanguage" that names no language. A number missing from the table, such as 13, falls
    // through to en-US.
    if (device == kUnknownDeviceLanguage) return "zh-TW";
    const std::string* code = Languages.get(device);
    return code ? *code : std::string(DEFAULT_LANGUAGE);
}

bool LocalizationManager::IsKnownLanguage(std::string_view code) const {
    // zh-TW has no row in the table, being reached through number 42, so it is accepted by hand.
    // The loop skips row 42 to keep its placeholder from passing as a code.
    if (code == "zh-TW") return true;
    for (const auto& [number, known] : Languages)
        if (number != kUnknownDeviceLanguage && known == code) return true;
    return false;
}

void LocalizationManager::LoadDict() {
    // Emptied before anything can fail, so a load that finds no file leaves no texts of the
    // previous language behind.
    Dict.clear();
    DictOrg.clear();
    messges.clear();
    // The stored code comes from a user-editable file: only known codes may name a resource.
    if (!IsKnownLanguage(CurrentLanguage())) {
        Debug::LogWarning("Unknown language code \"" + CurrentLanguage() + "\"; using " + std::string(DEFAULT_LANGUAGE));
        // Both codes are replaced because CurrentLanguage returns one or the other depending on
        // useSystemLanguage. The stored preference is left as it was.
        systemLanguage = userLanguage = std::string(DEFAULT_LANGUAGE);
    }
    Debug::Log("Load Dict: " + CurrentLanguage());
    auto text = Text("Data/Language/" + CurrentLanguage());
    // Second fallback, for a known code whose resource is absent. It changes the codes themselves,
    // so the log lines and the right-to-left test below go by the language really loaded.
    if (!text && CurrentLanguage() != DEFAULT_LANGUAGE) {
        systemLanguage = userLanguage = std::string(DEFAULT_LANGUAGE);
        text = Text("Data/Language/" + CurrentLanguage());
    }
    if (!text) {
        // Without the English file every text shows as its key; the game still runs.
        Debug::LogError("Data/Language/" + CurrentLanguage() + ": language file is missing");
        return;
    }
    LanguageFile file = ParseLanguageFile(*text);
    for (const auto& bad : file.badLines)
        Debug::LogWarning("Parse language " + CurrentLanguage() + ": skipped line without key=value: [" + bad + "]");
    const bool rightToLeft = CurrentLanguage() == "ar-AE" || CurrentLanguage() == "he-IL";
    Dict = std::move(file.entries);
    // Only Arabic and Hebrew get this second copy; for other languages DictOrg stays empty and
    // GetStringOrg falls back to GetString.
    if (rightToLeft) DictOrg = Dict;
    // Messages are numbered from 1 in file order, so three texts get 1, 2 and 3.
    std::int32_t n = 0;
    for (auto& m : file.messages) messges.insert_or_assign(++n, std::move(m));
}

std::string LocalizationManager::GetString(std::string_view key) {
    auto it = Dict.find(std::string(key));
    return it == Dict.end() ? std::string(key) : it->second;
}

std::string LocalizationManager::GetStringOrg(std::string_view key) {
    auto it = DictOrg.find(std::string(key));
    return it == DictOrg.end() ? GetString(key) : it->second;
}

// An empty result means the kind has no key. A kind whose key is missing from the dictionary shows
// that key instead.
std::string LocalizationManager::GetPropertyName(Common::HERO_ATTR_TYPE type) {
    const std::string* key = strDic.get(type);
    return key ? GetString(*key) : std::string();
}

// Expects the key, such as "KEY.968" for Strength, not the translated name. The scan compares keys
// one by one and gives HERO_ATTR_NONE when none matches.
Common::HERO_ATTR_TYPE LocalizationManager::GetPropertyByKeyName(std::string_view keyName) const {
    for (const auto& [type, key] : strDic)
        if (key == keyName) return type;
    return Common::HERO_ATTR_TYPE::HERO_ATTR_NONE;
}

} // namespace wg
