#pragma once
// Text on the screens' labels: a label reference a template leaves unset is skipped. Words come
// from the language files: Words(key) is the key's text in the player's language, Words(key, {...})
// fills its "{0}", "{1}" placeholders.
#include <initializer_list>
#include <string>
#include <string_view>

#include "battle/TextFormat.h"
#include "engine/core/Object.h"
#include "engine/ui/Label.h"
#include "runtime/LocalizationManager.h"

namespace wg {

inline std::string Words(std::string_view key) { return Localization::GetString(key); }
inline std::string Words(std::string_view key, std::initializer_list<std::string> args) {
    return FormatText(Localization::GetString(key), args);
}

inline void SetText(const eng::Ref<eng::Label>& label, std::string_view text) {
    if (eng::Label* l = label.Get()) l->SetText(text);
}

} // namespace wg
