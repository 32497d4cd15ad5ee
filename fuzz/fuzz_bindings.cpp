// Control bindings: the binding table file and the overrides stored in the preferences. Whatever
// they hold, a table that parses only lists inputs that can hold a key and writes itself back
// to a text that parses to the same table.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/input/Bindings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto check = [](const eng::BindingTable& t) {
        for (const auto& c : t.Commands())
            for (const auto& in : c.inputs)
                if (!eng::BindingTable::IsBindableInput(in)) std::abort();
        auto again = eng::BindingTable::FromJsonText(t.ToJsonText());
        if (!again || !(*again == t)) std::abort();
    };
    if (auto t = eng::BindingTable::FromJsonText(text)) check(*t);
    const eng::BindingTable base = eng::BindingTable::Defaults();
    if (auto t = eng::BindingTable::WithOverrides(base, text)) {
        check(*t);
        auto back = eng::BindingTable::WithOverrides(base, t->OverridesJson(base));
        if (!back || !(*back == *t)) std::abort();
    }
    return 0;
}
