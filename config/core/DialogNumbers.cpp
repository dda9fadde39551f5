/*
 * Turns typed or listed text into 32-bit numbers. ParseDialogInt refuses whatever is not wholly a
 * number, while LeadingDecimal stops at the first non-digit and caps large values.
 */
#include "config/core/DialogNumbers.h"

#include <limits>

namespace {
bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}
bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
}  // namespace

std::optional<int32_t> ParseDialogInt(std::u16string_view text) {
    size_t at = 0;
    while (at < text.size() && IsBlank(text[at])) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) {
        negative = text[at] == u'-';
        ++at;
    }
    if (at == text.size() || !IsDigit(text[at])) {
        return std::nullopt;
    }
    int64_t value = 0;
    for (; at < text.size() && IsDigit(text[at]); ++at) {
        value = value * 10 + (text[at] - u'0');
        // The limit is one above the int32 maximum so that -2147483648 can pass. Checking after
        // each digit also keeps the 64-bit value from overflowing.
        if (value > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) {
            return std::nullopt;
        }
    }
    while (at < text.size() && IsBlank(text[at])) {
        ++at;
    }
    if (at != text.size()) {
        return std::nullopt;
    }
    value = negative ? -value : value;
    // The sign is known by now, so a positive 2147483648 is refused here.
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

// A leading blank or sign is not skipped and gives 0.
int32_t LeadingDecimal(std::u16string_view text) {
    int64_t value = 0;
    for (size_t at = 0; at < text.size() && IsDigit(text[at]); ++at) {
        value = value * 10 + (text[at] - u'0');
        if (value > std::numeric_limits<int32_t>::max()) {
            return std::numeric_limits<int32_t>::max();
        }
    }
    return static_cast<int32_t>(value);
}
