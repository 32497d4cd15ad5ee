#include "notation/Pakson.h"

namespace wg::notation {

void PaksonSerializer::WriteStringTo(std::vector<std::uint8_t>& out, std::string_view s) const {
    if (!_params.UseUnicodeStrings) {
        out.push_back(static_cast<std::uint8_t>(TOKENS::STRING));
        PutInt32(out, static_cast<std::int32_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
        return;
    }
    // UTF-8 to UTF-16LE; a malformed sequence becomes U+FFFD.
    std::vector<std::uint8_t> units;
    units.reserve(s.size() * 2);
    auto unit = [&](std::uint32_t u) {
        units.push_back(static_cast<std::uint8_t>(u & 0xFF));
        units.push_back(static_cast<std::uint8_t>(u >> 8));
    };
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else {
            std::size_t need = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
            if (need && c < 0xF5 && i + need <= s.size()) {
                std::uint32_t v = c & (0xFF >> (need + 1));
                bool ok = true;
                for (std::size_t k = 1; k < need; ++k) {
                    const auto cc = static_cast<unsigned char>(s[i + k]);
                    if ((cc & 0xC0) != 0x80) ok = false;
                    v = (v << 6) | (cc & 0x3F);
                }
                const std::uint32_t min = need == 2 ? 0x80 : need == 3 ? 0x800 : 0x10000;
                if (ok && v >= min && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                    cp = v;
                    len = need;
                }
            }
        }
        if (cp >= 0x10000) {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
        i += len;
    }
    out.push_back(static_cast<std::uint8_t>(TOKENS::UNICODE_STRING));
    PutInt32(out, static_cast<std::int32_t>(units.size()));
    out.insert(out.end(), units.begin(), units.end());
}

namespace pdetail {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string TextOf(const PValue& v) {
    return std::visit(
        [&](const auto& x) -> std::string {
            using X = std::remove_cvref_t<decltype(x)>;
            if constexpr (std::is_same_v<X, std::string>) {
                return x;
            } else if constexpr (std::is_same_v<X, bool>) {
                return x ? "True" : "False";
            } else if constexpr (std::is_arithmetic_v<X>) {
                char buf[40];
                auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x);
                (void)ec;
                return std::string(buf, end);
            } else {
                ThrowType(v, "string");
            }
        },
        v.v);
}

} // namespace pdetail

} // namespace wg::notation
