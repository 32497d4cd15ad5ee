// Templates nested deep: the first two bytes give a depth (up to 65535) and the rest is the
// innermost object; it is wrapped in that many levels of children, so small inputs reach trees far
// deeper than any shipped template. Parsing either refuses the tree with a TemplateError or gives
// one that writes itself back as JSON.
#include <cstdint>
#include <string>

#include "app/Registration.h"
#include "engine/assets/Template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    wg::RegisterAllComponents();
    if (size < 2) return 0;
    const int depth = data[0] | (data[1] << 8);
    const std::string inner(reinterpret_cast<const char*>(data) + 2, size - 2);
    std::string text;
    text.reserve(inner.size() + static_cast<size_t>(depth) * 36);
    for (int i = 0; i < depth; ++i) text += "{\"name\":\"n\",\"children\":[";
    text += inner;
    for (int i = 0; i < depth; ++i) text += "]}";
    try {
        auto t = eng::Template::Parse(text, "fuzz.prefab");
        (void)t->ToJson().dump();
    } catch (const eng::TemplateError&) {
    }
    return 0;
}
