#include "tools/virtual-printer/LogText.h"

namespace vprinter {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char kDigits[] = "0123456789ABCDEF";
// The most bytes one UTF-16 unit can take in the log: "\xNN" for a control character.
constexpr size_t kMostPerUnit = 4;

// Writes one character below 0x80: escaped when it is a control character, a double
// quote or a backslash.
char *PutAscii(char *out, char32_t ch) {
    if (ch < 0x20 || ch == 0x7F) {
        *out++ = '\\';
        *out++ = 'x';
        *out++ = kDigits[ch >> 4];
        *out++ = kDigits[ch & 0x0F];
        return out;
    }
    if (ch == '"' || ch == '\\') {
        *out++ = '\\';
    }
    *out++ = static_cast<char>(ch);
    return out;
}

char *PutUtf8(char *out, char32_t ch) {
    if (ch < 0x80) {
        return PutAscii(out, ch);
    }
    if (ch < 0x800) {
        *out++ = static_cast<char>(0xC0 | (ch >> 6));
    } else if (ch < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (ch >> 12));
        *out++ = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (ch >> 18));
        *out++ = static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    }
    *out++ = static_cast<char>(0x80 | (ch & 0x3F));
    return out;
}

bool IsLeadSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsTrailSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Makes room for COUNT units at the end of OUT; returns where they go.
char *Room(std::string &out, size_t count) {
    const size_t start = out.size();
    out.resize(start + count * kMostPerUnit + 2);
    return out.data() + start;
}

void Trim(std::string &out, const char *end) {
    out.resize(static_cast<size_t>(end - out.data()));
}

}  // namespace

std::string Quoted(std::string_view utf8) {
    std::string text;
    AppendQuoted(text, utf8);
    return text;
}

void AppendQuoted(std::string &out, std::string_view utf8) {
    char *end = Room(out, utf8.size());
    *end++ = '"';
    for (char ch : utf8) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x80) {
            end = PutAscii(end, byte);
        } else {
            *end++ = ch;
        }
    }
    *end++ = '"';
    Trim(out, end);
}

void AppendQuoted(std::string &out, std::u16string_view text) {
    char *end = Room(out, text.size());
    *end++ = '"';
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit < 0x80) {
            end = PutAscii(end, unit);
        } else if (IsLeadSurrogate(unit) && i + 1 < text.size() && IsTrailSurrogate(text[i + 1])) {
            end =
                PutUtf8(end, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (IsLeadSurrogate(unit) || IsTrailSurrogate(unit)) {
            end = PutUtf8(end, kReplacement);
        } else {
            end = PutUtf8(end, unit);
        }
    }
    *end++ = '"';
    Trim(out, end);
}

}  // namespace vprinter
