// Table resources: the first byte picks the table, the rest are its (scrambled) bytes.
#include <cstdint>
#include <span>

#include "data/Tables.h"
#include "engine/serial/Errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto codecs = wg::TableCodecs();
    if (size < 1 || codecs.empty()) return 0;
    const wg::TableCodec& codec = codecs[data[0] % codecs.size()];
    std::span<const uint8_t> bytes(data + 1, size - 1);
    try {
        eng::Json doc = codec.toJson(bytes, codec.resource);
        // What decodes must encode again.
        (void)codec.fromJson(doc, codec.resource);
    } catch (const eng::serial::DecodeError&) {
    } catch (const eng::Json::exception&) {
    }
    return 0;
}
