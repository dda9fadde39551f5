#include "tools/virtual-printer/Bytes.h"

#include <cstdio>

namespace vprinter {

std::string HexBytes(std::span<const uint8_t> bytes, size_t limit) {
    std::string text;
    const size_t shown = bytes.size() < limit ? bytes.size() : limit;
    text.reserve(shown * 3 + 24);
    char digits[4];
    for (size_t i = 0; i < shown; ++i) {
        std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
        if (i > 0) {
            text += ' ';
        }
        text += digits;
    }
    if (shown < bytes.size()) {
        text += " ... (" + std::to_string(bytes.size()) + " bytes)";
    }
    return text;
}

}  // namespace vprinter
