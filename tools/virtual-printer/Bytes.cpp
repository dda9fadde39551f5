#include "tools/virtual-printer/Bytes.h"

namespace vprinter {

std::string HexBytes(std::span<const uint8_t> bytes, size_t limit) {
    const size_t shown = bytes.size() < limit ? bytes.size() : limit;
    std::string text(shown > 0 ? shown * 3 - 1 : 0, ' ');
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < shown; ++i) {
        text[i * 3] = kDigits[bytes[i] >> 4];
        text[i * 3 + 1] = kDigits[bytes[i] & 0x0F];
    }
    if (shown < bytes.size()) {
        text += " ... (" + std::to_string(bytes.size()) + " bytes)";
    }
    return text;
}

}  // namespace vprinter
