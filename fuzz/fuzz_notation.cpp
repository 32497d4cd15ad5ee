// Tables in the binary object notation: the first byte picks the table, the rest are its
// notation bytes. What parses and binds must write and bind again to the same table.
#include <cstdint>
#include <span>
#include <stdexcept>

#include "engine/serial/Errors.h"
#include "notation/Pakson.h"
#include "notation/TableNotation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto codecs = wg::notation::NotationCodecs();
    if (size < 1 || codecs.empty()) return 0;
    const auto& codec = codecs[data[0] % codecs.size()];
    std::span<const uint8_t> bytes(data + 1, size - 1);
    // The bare parser first: any bytes, no crash, no hang.
    try {
        (void)wg::notation::Pakson::Parse(bytes);
    } catch (const wg::notation::PaksonError&) {
    }
    eng::Json doc;
    try {
        doc = codec.toJson(bytes, codec.name);
    } catch (const eng::serial::DecodeError&) {
        return 0;
    }
    // A table that binds converts back without loss.
    std::vector<std::uint8_t> again = codec.fromJson(doc, codec.name);
    if (codec.toJson(again, codec.name) != doc) __builtin_trap();
    return 0;
}
