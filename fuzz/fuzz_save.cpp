// Save containers as they come from the file store (unscrambled BSON).
#include <cstdint>
#include <span>

#include "account/FileStore.h"
#include "account/SaveCodec.h"
#include "engine/serial/Errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        std::vector<std::string> issues;
        wg::SaveData save = wg::DecodeSave(std::span<const uint8_t>(data, size), &issues);
        // What the save tool prints: the text of any save the game accepts is valid JSON.
        (void)wg::SaveToJson(save).dump();
        (void)wg::EncodeSave(save);
    } catch (const eng::serial::DecodeError&) {
    } catch (const wg::SaveError&) {
    }
    return 0;
}
