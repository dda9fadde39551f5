/*
 * Holds the conventions shared by the QR window and its encoder library: judging the answer,
 * escaping the settings path, and turning the two settings into text and back. The functions keep
 * no state, and the parsers return nothing for input they do not accept.
 */
#include "config/qr/core/QrEncoderLibrary.h"

#include <array>
#include <cstring>

namespace {
// In the order of QrErrorCorrection, as both conversions use the index as the enum value.
constexpr std::array<std::u16string_view, 4> kLevelTexts = {u"7%", u"15%", u"25%", u"30%"};
constexpr char kFailureMark[] = "(null)";
}  // namespace

bool EncoderSucceeded(const char *result) {
    if (result == nullptr || result[0] == '\0') {
        return false;
    }
    // strcmp compares as unsigned bytes.
    return std::strcmp(result, kFailureMark) > 0;
}

std::string DoubleBackslashes(std::string_view path) {
    std::string doubled;
    doubled.reserve(path.size());
    for (char c : path) {
        doubled.push_back(c);
        if (c == '\\') {
            doubled.push_back('\\');
        }
    }
    return doubled;
}

std::string UndoubleBackslashes(std::string_view path) {
    std::string single;
    single.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        single.push_back(path[i]);
        // Only a pair is folded into one; a single backslash stays, and three in a row become two.
        if (path[i] == '\\' && i + 1 < path.size() && path[i + 1] == '\\') {
            ++i;
        }
    }
    return single;
}

std::u16string_view ErrorCorrectionText(QrErrorCorrection level) {
    return kLevelTexts.at(static_cast<size_t>(level));
}

std::optional<QrErrorCorrection> ErrorCorrectionFromText(std::u16string_view text) {
    for (size_t i = 0; i < kLevelTexts.size(); ++i) {
        if (kLevelTexts[i] == text) {
            return static_cast<QrErrorCorrection>(i);
        }
    }
    return std::nullopt;
}

std::optional<int> ModuleSizeFromText(std::u16string_view text) {
    int value = 0;
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= u'0' && text[digits] <= u'9') {
        value = value * 10 + (text[digits] - u'0');
        // Checked after each digit, so a long number is refused before value can overflow. "16"
        // passes, "17" does not, and "8 px" gives 8.
        if (value > kQrMaxModuleSize) {
            return std::nullopt;
        }
        ++digits;
    }
    if (digits == 0 || value < kQrMinModuleSize) {
        return std::nullopt;
    }
    return value;
}
