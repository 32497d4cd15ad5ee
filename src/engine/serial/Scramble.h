#pragma once
// The scramble of table and save files: every byte XORed with one fixed value. Every reader and
// writer of those files uses this one constant; applying the scramble twice gives the bytes back.
#include <cstdint>
#include <span>

namespace eng {

inline constexpr std::uint8_t kScrambleByte = 0xA7;

namespace serial {

using eng::kScrambleByte;

// XORs every byte with kScrambleByte, in place.
inline void Scramble(std::span<std::uint8_t> bytes) {
    for (auto& b : bytes) b ^= kScrambleByte;
}

} // namespace serial
} // namespace eng
