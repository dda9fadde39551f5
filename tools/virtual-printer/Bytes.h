#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace vprinter {

inline constexpr uint8_t kNul = 0x00;
inline constexpr uint8_t kStx = 0x02;
inline constexpr uint8_t kHt = 0x09;
inline constexpr uint8_t kLf = 0x0A;
inline constexpr uint8_t kFf = 0x0C;
inline constexpr uint8_t kCr = 0x0D;
inline constexpr uint8_t kDle = 0x10;
inline constexpr uint8_t kEot = 0x04;
inline constexpr uint8_t kCan = 0x18;
inline constexpr uint8_t kEsc = 0x1B;
inline constexpr uint8_t kFs = 0x1C;
inline constexpr uint8_t kGs = 0x1D;
inline constexpr uint8_t kUs = 0x1F;
// The double quote that frames the Wi-Fi module's AT pass-through text.
inline constexpr uint8_t kQuote = 0x22;

// A short literal byte sequence (command prefixes and fixed tails) that lives in a table.
struct ByteString {
    std::array<uint8_t, 12> bytes{};
    uint8_t length = 0;

    constexpr ByteString() = default;
    constexpr ByteString(std::initializer_list<uint8_t> list) {
        for (uint8_t b : list) {
            bytes[length++] = b;
        }
    }
    constexpr size_t size() const { return length; }
    constexpr bool empty() const { return length == 0; }
    constexpr uint8_t operator[](size_t i) const { return bytes[i]; }
    std::span<const uint8_t> view() const { return {bytes.data(), length}; }
};

// The low and the high byte of a 16-bit count, low byte first, as the printer's
// commands and the discovery datagrams carry them.
constexpr std::array<uint8_t, 2> LowHigh(uint16_t value) {
    return {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
}
constexpr unsigned FromLowHigh(uint8_t low, uint8_t high) {
    return low | (unsigned{high} << 8);
}

// "1D 56 42 00" style: upper-case hexadecimal, one blank between bytes; past LIMIT
// bytes, " ... (N bytes)" instead of the rest.
std::string HexBytes(std::span<const uint8_t> bytes, size_t limit = SIZE_MAX);
void AppendHexBytes(std::string &text, std::span<const uint8_t> bytes, size_t limit = SIZE_MAX);
// The same for SHOWN, the first bytes of SIZE bytes.
void AppendShownHexBytes(std::string &text, std::span<const uint8_t> shown, size_t size);
// The same written at OUT, which has room for ShownHexBytesRoom(SHOWN) bytes; returns
// the end of what was written.
char *WriteShownHexBytes(char *out, std::span<const uint8_t> shown, size_t size);
constexpr size_t ShownHexBytesRoom(size_t shown) {
    return shown * 3 + sizeof " ... (18446744073709551615 bytes)";
}

inline std::span<const uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t *>(text.data()), text.size()};
}
inline std::string_view AsText(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char *>(bytes.data()), bytes.size()};
}

}  // namespace vprinter
