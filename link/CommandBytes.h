#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

// The pieces every printer command block is built from.

using Block = std::vector<uint8_t>;

inline constexpr uint8_t NUL = 0x00;
inline constexpr uint8_t LF = 0x0A;
inline constexpr uint8_t CR = 0x0D;
inline constexpr uint8_t ESC = 0x1B;
inline constexpr uint8_t FS = 0x1C;
inline constexpr uint8_t GS = 0x1D;
inline constexpr uint8_t US = 0x1F;

// The vendor setting-command family: every block begins 1F 1B 1F, then a function byte.
inline constexpr uint8_t kVendorPrefix[] = {US, ESC, US};

// Fixed key bytes the firmware expects after some function bytes before it takes the
// value: 13 14 for the general settings, 04 05 06 for the black-mark sensor settings.
inline constexpr uint8_t kSettingKeyA = 0x13;
inline constexpr uint8_t kSettingKeyB = 0x14;
inline constexpr uint8_t kMarkKeyA = 0x04;
inline constexpr uint8_t kMarkKeyB = 0x05;
inline constexpr uint8_t kMarkKeyC = 0x06;

// Low byte first, then the high byte, of the low sixteen bits of a value. The printer
// reads two bytes, so a larger (or negative) value keeps only those sixteen bits.
struct LowHighBytes {
    uint8_t low;
    uint8_t high;
};
inline constexpr LowHighBytes LowHigh(int64_t value) {
    return {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF)};
}

// Appends value as byteCount bytes, least significant first, for size fields that must
// hold the whole value: false, and nothing appended, when it does not fit.
inline bool AppendLowHigh(Block &block, uint64_t value, int byteCount = 2) {
    if (byteCount < 8 && value >> (8 * byteCount) != 0) {
        return false;
    }
    for (int i = 0; i < byteCount; ++i) {
        block.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    return true;
}

// Appends bytes or a text's bytes to a block under construction.
inline void Append(Block &block, std::initializer_list<uint8_t> bytes) {
    block.insert(block.end(), bytes.begin(), bytes.end());
}
inline void Append(Block &block, std::string_view text) {
    block.insert(block.end(), text.begin(), text.end());
}

// A vendor block: 1F 1B 1F, the function byte, then the rest.
inline Block VendorBlock(uint8_t function, std::initializer_list<uint8_t> rest = {}) {
    Block block(std::begin(kVendorPrefix), std::end(kVendorPrefix));
    block.push_back(function);
    Append(block, rest);
    return block;
}
