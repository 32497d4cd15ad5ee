#pragma once
// A text of the language files with its English words beside it: the current language's entry for
// `key`, or `english` when no language file has the key (a test without content, a stripped build),
// so a screen never draws a bare key.
#include <string>
#include <string_view>

#include "runtime/LocalizationManager.h"

namespace wg {

inline std::string Words(std::string_view key, std::string_view english) {
    std::string s = Localization::GetString(key);
    return s == key ? std::string(english) : s;
}

// `text` with its first "{0}" replaced by `arg`.
inline std::string Fill(std::string text, std::string_view arg) {
    if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, arg);
    return text;
}

} // namespace wg
