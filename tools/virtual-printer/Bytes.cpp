#include "tools/virtual-printer/Bytes.h"

#include <algorithm>
#include <charconv>

namespace vprinter {

std::string HexBytes(std::span<const uint8_t> bytes, size_t limit) {
    std::string text;
    AppendHexBytes(text, bytes, limit);
    return text;
}

void AppendHexBytes(std::string &text, std::span<const uint8_t> bytes, size_t limit) {
    AppendShownHexBytes(text, bytes.first(std::min(bytes.size(), limit)), bytes.size());
}

void AppendShownHexBytes(std::string &text, std::span<const uint8_t> bytes, size_t size) {
    const size_t shown = bytes.size();
    if (shown == 0) {
        return;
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
    const size_t start = text.size();
    text.resize(start + shown * 3);
    char *out = text.data() + start;
    for (size_t i = 0; i < shown; ++i) {
        std::copy_n(kPairs[bytes[i]].data(), 3, out + i * 3);
    }
    text.pop_back();
    if (shown < size) {
        char count[24];
        const auto end = std::to_chars(count, count + sizeof count, size).ptr;
        text += " ... (";
        text.append(count, end);
        text += " bytes)";
    }
}

}  // namespace vprinter
