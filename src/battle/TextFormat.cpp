/*
 * Provides the text helpers behind the number displays: placeholder filling, number printing and
 * rounding half to even. Both NumberText overloads go through Shortest, which takes the digits and
 * exponent from std::to_chars and lays them out again as plain or scientific text.
 */
#include "battle/TextFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace wg {

std::string FormatText(std::string_view format, std::initializer_list<std::string> args) {
    const std::vector<std::string> list(args);
    std::string out;
    out.reserve(format.size() + 16);
    std::size_t i = 0;
    while (i < format.size()) {
        if (format[i] == '{') {
            const std::size_t close = format.find('}', i + 1);
            // An empty pair of braces is not a placeholder and is copied as it stands.
            if (close != std::string_view::npos && close > i + 1) {
                std::size_t n = 0;
                const char* first = format.data() + i + 1;
                const char* last = format.data() + close;
                auto [end, ec] = std::from_chars(first, last, n);
                // The braces must hold digits alone and name an existing argument; otherwise the
                // text stays. Inserted arguments are not scanned again.
                if (ec == std::errc{} && end == last && n < list.size()) {
                    out += list[n];
                    i = close + 1;
                    continue;
                }
            }
        }
        out += format[i++];
    }
    return out;
}

namespace {

// Lays out the digits and decimal exponent of a value's shortest scientific text ("d.dddde±x").
template <class F>
std::string Shortest(F v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    // Also catches -0, which would otherwise keep its sign.
    if (v == 0) return "0";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    const bool negative = sci[0] == '-';
    if (negative) sci.erase(0, 1);
    const std::size_t e = sci.find('e');
    // 12.5 arrives as "1.25e+01" and leaves digits "125" and exponent 1.
    std::string digits = sci.substr(0, e);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exponent = std::atoi(sci.c_str() + e + 1);
    const int count = static_cast<int>(digits.size());

    std::string out = negative ? "-" : "";
    // 1e15 reads "1E+15" and 1e-6 reads "1E-06", while 1e-5 is still written out as "0.00001".
    if (exponent >= 15 || exponent < -5) {
        out += digits[0];
        if (count > 1) out += "." + digits.substr(1);
        out += exponent < 0 ? "E-" : "E+";
        const int a = std::abs(exponent);
        if (a < 10) out += '0';
        out += std::to_string(a);
        return out;
    }
    if (exponent < 0) {
        // 0.05 has digit 5 and exponent -2, so one zero goes in after the point.
        out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else if (exponent + 1 >= count) {
        // 1200 has digits "12" and exponent 3, so two zeros are added.
        out += digits + std::string(static_cast<std::size_t>(exponent + 1 - count), '0');
    } else {
        out += digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
               digits.substr(static_cast<std::size_t>(exponent + 1));
    }
    return out;
}

} // namespace

// Kept apart from the double overload so that 0.1f reads "0.1", not the longer digits of its
// double value.
std::string NumberText(float v) { return Shortest(v); }
std::string NumberText(double v) { return Shortest(v); }

double RoundHalfEven(double v) {
    if (!std::isfinite(v)) return v;
    const double r = std::floor(v);
    const double diff = v - r;
    if (diff > 0.5) return r + 1;
    if (diff < 0.5) return r;
    // An exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    return std::fmod(r, 2.0) == 0 ? r : r + 1;
}

double RoundHalfEven(double v, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // 0.25 to one decimal becomes 2.5, then 2, then 0.2.
    return RoundHalfEven(v * scale) / scale;
}

} // namespace wg
