#pragma once
// Text on the screens' labels: a label reference a template leaves unset is skipped.
#include <string_view>

#include "engine/core/Object.h"
#include "engine/ui/Label.h"

namespace wg {

inline void SetText(const eng::Ref<eng::Label>& label, std::string_view text) {
    if (eng::Label* l = label.Get()) l->SetText(text);
}

} // namespace wg
