// Tables in the binary object notation: the first byte picks the table, the rest are its
// notation bytes. What parses and binds must write and bind again to the same table, and the
// binding from the bytes must give what binding the parsed tree gives, value or error.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "data/Tables.h"
#include "engine/serial/Errors.h"
#include "engine/serial/JsonRecord.h"
#include "notation/Pakson.h"
#include "notation/TableNotation.h"

namespace {

template <class F>
std::string Outcome(F&& f) {
    try {
        return "value " + f();
    } catch (const eng::serial::DecodeError& e) {
        return "decode [" + e.Path() + "] " + e.what();
    } catch (const wg::notation::PaksonError& e) {
        return std::string("notation ") + e.what();
    }
}

template <class T>
void SameAsTheTree(std::span<const uint8_t> bytes) {
    using namespace wg::notation;
    const std::string streamed = Outcome([&] { return eng::serial::ToJsonData(Pakson::ToObject<T>(bytes)).dump(); });
    const std::string tree = Outcome([&] {
        PaksonParameters p = Pakson::Parameters;
        p.FixValues();
        const PValue root = PaksonParser(bytes, p.UseUTCDateTime, p.SerializerMaxDepth).Decode();
        T out{};
        deserializer(p).Bind(root, out);
        return eng::serial::ToJsonData(out).dump();
    });
    if (streamed != tree) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto codecs = wg::notation::NotationCodecs();
    if (size < 1 || codecs.empty()) return 0;
    const auto& codec = codecs[data[0] % codecs.size()];
    std::span<const uint8_t> bytes(data + 1, size - 1);
    // A table of records with cells and one of nested maps.
    SameAsTheTree<wg::RoleTable>(bytes);
    SameAsTheTree<wg::LevelMapTable>(bytes);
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
