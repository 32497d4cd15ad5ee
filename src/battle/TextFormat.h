#pragma once
// Text building for the hero screens: numbered placeholders ("{0}", "{1}") filled in order, and
// numbers written the way the screens show them (shortest decimal form that reads back as the same
// value; whole numbers without a point; exponent form only for very large or very small values).
#include <initializer_list>
#include <string>
#include <string_view>

namespace wg {

// `format` with every "{n}" replaced by args[n]; a placeholder without an argument stays as it is.
std::string FormatText(std::string_view format, std::initializer_list<std::string> args);

// The shortest decimal text of `v` that reads back as the same float: "234", "0.25", "1.5E+20".
// Negative zero is written "0"; not-a-number and infinities as "NaN", "Infinity", "-Infinity".
std::string NumberText(float v);
std::string NumberText(double v);

// Rounding to the nearest whole number, halves to the even neighbour (234.5 -> 234, 235.5 -> 236).
double RoundHalfEven(double v);
// The same to `decimals` places (scaled by a power of ten, rounded, scaled back).
double RoundHalfEven(double v, int decimals);

} // namespace wg
