#include "tools/virtual-printer/Bytes.h"

#include <charconv>

namespace vprinter {

std::string HexBytes(std::span<const uint8_t> bytes, size_t limit) {
    std::string text;
    AppendHexBytes(text, bytes, limit);
    return text;
}

void AppendHexBytes(std::string &text, std::span<const uint8_t> bytes, size_t limit) {
    const size_t shown = bytes.size() < limit ? bytes.size() : limit;
    if (shown == 0) {
        return;
    }
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const size_t start = text.size();
    text.resize(start + shown * 3 - 1, ' ');
    char *out = text.data() + start;
    for (size_t i = 0; i < shown; ++i) {
        out[i * 3] = kDigits[bytes[i] >> 4];
        out[i * 3 + 1] = kDigits[bytes[i] & 0x0F];
    }
    if (shown < bytes.size()) {
        char count[24];
        const auto end = std::to_chars(count, count + sizeof count, bytes.size()).ptr;
        text += " ... (";
        text.append(count, end);
        text += " bytes)";
    }
}

}  // namespace vprinter
