// Resource packs read from the file store.
#include <cstdint>
#include <span>

#include "engine/assets/AssetPack.h"
#include "engine/assets/Template.h"
#include "engine/core/Console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::Console::SetSink([](eng::LogLevel, std::string_view) {});
    // PackError is the accepted way to refuse bad bytes, whether from opening the pack or from
    // loading an entry; an exception of another type escapes and stops the fuzzer.
    try {
        auto pack = eng::AssetPack::FromMemory(std::span<const uint8_t>(data, size), "fuzz.assets");
        for (const auto& e : pack->Entries()) (void)pack->LoadTemplate(e.name);
    } catch (const eng::PackError&) {
    }
    return 0;
}
