/*
 * Writes bytes as hexadecimal text, optionally cut short with the full count behind. The string
 * versions all end in WriteShownHexBytes, which writes into room its caller has provided.
 */
#include "tools/virtual-printer/Bytes.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace vprinter {

std::string HexBytes(std::span<const uint8_t> bytes, size_t limit) {
    std::string text;
    AppendHexBytes(text, bytes, limit);
    return text;
}

void AppendHexBytes(std::string &text, std::span<const uint8_t> bytes, size_t limit) {
    AppendShownHexBytes(text, bytes.first(std::min(bytes.size(), limit)), bytes.size());
}

void AppendShownHexBytes(std::string &text, std::span<const uint8_t> shown, size_t size) {
    const size_t start = text.size();
    // Grows the text to the largest size possible, then cuts it back to what was written; text
    // already there stays.
    text.resize(start + ShownHexBytesRoom(shown.size()));
    const char *end = WriteShownHexBytes(text.data() + start, shown, size);
    text.resize(static_cast<size_t>(end - text.data()));
}

char *WriteShownHexBytes(char *out, std::span<const uint8_t> shown, size_t size) {
    // Must return early: with no byte written, the step back over the last blank would leave the
    // buffer.
    if (shown.empty()) {
        return out;
    }
    // Each byte's two digits and a blank, written three bytes at a time.
    static constexpr auto kPairs = [] {
        constexpr char kDigits[] = "0123456789ABCDEF";
        std::array<std::array<char, 3>, 256> pairs{};
        for (size_t value = 0; value < pairs.size(); ++value) {
            pairs[value] = {kDigits[value >> 4], kDigits[value & 0x0F], ' '};
        }
        return pairs;
    }();
    for (const uint8_t byte : shown) {
        std::copy_n(kPairs[byte].data(), 3, out);
        out += 3;
    }
    --out;  // no blank after the last
    // Bytes 1D 56 out of 4 give "1D 56 ... (4 bytes)".
    if (shown.size() < size) {
        constexpr std::string_view kMore = " ... (";
        constexpr std::string_view kBytes = " bytes)";
        out = std::copy(kMore.begin(), kMore.end(), out);
        // Twenty digits hold the largest 64-bit count, and ShownHexBytesRoom allows for them.
        out = std::to_chars(out, out + 20, size).ptr;
        out = std::copy(kBytes.begin(), kBytes.end(), out);
    }
    return out;
}

}  // namespace vprinter
