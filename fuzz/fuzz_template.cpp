// Templates and scenes: JSON text naming components and their fields.
#include <cstdint>
#include <string>

#include "app/Registration.h"
#include "engine/assets/Template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    wg::RegisterAllComponents();
    try {
        auto t = eng::Template::Parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.prefab");
        (void)t->ToJson();
    } catch (const eng::TemplateError&) {
    }
    return 0;
}
