/*
 * Puts text in double quotes for the log, leaving UTF-8 sequences whole.
 */
#include "tools/virtual-printer/LogText.h"

namespace vprinter {

std::string Quoted(std::string_view utf8) {
    std::string text;
    AppendQuoted(text, utf8);
    return text;
}

void AppendQuoted(std::string &out, std::string_view utf8) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out.reserve(out.size() + utf8.size() + 2);
    out += '"';
    for (char ch : utf8) {
        // As a signed char, bytes from 0x80 up would be negative and pass for control characters.
        // 0x1B becomes \x1B: high four bits, then low.
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 || byte == 0x7F) {
            const char escaped[] = {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 0x0F]};
            out.append(escaped, sizeof escaped);
            continue;
        }
        if (ch == '"' || ch == '\\') {
            out += '\\';
        }
        out += ch;
    }
    out += '"';
}

}  // namespace vprinter
