/*
 * Converts between the forms a text takes on its way to and from the printer: typed hex and bytes,
 * UTF-16 and the bytes of a code page, UTF-16 and UTF-8. Both code page directions go through
 * OpenConverter, which opens a new ICU converter for each call, so no state is kept between calls.
 * For the Portuguese page the ICU table is not quite the Windows one, so ToCodePage and
 * FromCodePage correct the text or bytes before and after ICU runs, each undoing the same
 * differences from its own side. A conversion that fails as a whole gives an empty result, while a
 * single character without a mapping becomes "?".
 */
#include "link/Conversions.h"

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <climits>
#include <memory>
#include <set>

namespace {

constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr char kDefaultCharacter = '?';
constexpr UChar kDefaultUnicodeCharacter = u'?';

bool IsHexSeparator(uint8_t c) {
    return c == kBlank || c == kCarriageReturn || c == kLineFeed;
}

// Gives -1 for anything but a hex digit. ParseHexText relies on the negative value to refuse the
// input.
int HexDigitValue(uint8_t c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Input ends at its first zero byte, as a C string does, or at length when there is none, so the
// buffer needs no terminator.
size_t LengthToZero(const uint8_t *bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (bytes[i] == 0) {
            return i;
        }
    }
    return length;
}

// ICU's tables that are byte for byte the Windows ones. The PC code page 860 differs in
// one point: IBM moves the controls 1A, 1C and 7F round in a circle, while Windows maps
// each of them to itself; RemapIbmControls undoes that move.
const char *ConverterName(int codePage) {
    switch (codePage) {
        case kCodePagePortuguese:
            return "ibm-860_P100-1995";
        case kCodePageGbk:
            return "windows-936-2000";
        case kAnsiCodePage:
            return "ibm-5348_P100-1997";
        // Null marks a page as unsupported, for IsSupportedCodePage and OpenConverter alike, so a
        // new page needs only its case here, unless its table also differs from the Windows one.
        default:
            return nullptr;
    }
}

// Byte E6 of code page 860 is the micro sign U+00B5 for Windows and the Greek small mu
// U+03BC for IBM; Windows has no exact mapping for the mu.
constexpr char16_t kMicroSign = 0x00B5;
constexpr char16_t kGreekMu = 0x03BC;
// A noncharacter: no code page holds it, so it always becomes the default character.
constexpr char16_t kUnmappable = 0xFFFF;

// A real mu must be blocked in the same pass that turns the micro sign into a mu. In two passes,
// the micro sign first, the new mus would be blocked as well and every micro sign would print as
// "?".
void MicroSignToIbm(std::u16string &text) {
    for (char16_t &unit : text) {
        if (unit == kGreekMu) {
            unit = kUnmappable;
        } else if (unit == kMicroSign) {
            unit = kGreekMu;
        }
    }
}

// ICU ibm-860 encodes U+001A as 7F, U+001C as 1A and U+007F as 1C.
uint8_t IbmControlToWindows(uint8_t byte) {
    switch (byte) {
        case 0x7F:
            return 0x1A;
        case 0x1A:
            return 0x1C;
        case 0x1C:
            return 0x7F;
        default:
            return byte;
    }
}

// The inverse of IbmControlToWindows, applied before decoding: byte 1A is turned into 7F, which
// ICU decodes as U+001A, the value Windows gives.
uint8_t WindowsControlToIbm(uint8_t byte) {
    switch (byte) {
        case 0x1A:
            return 0x7F;
        case 0x1C:
            return 0x1A;
        case 0x7F:
            return 0x1C;
        default:
            return byte;
    }
}

struct ConverterCloser {
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// A byte sequence the page does not define decodes as "?", as the page's default
// Unicode character.
void SubstituteQuestionMark(const void *, UConverterToUnicodeArgs *args, const char *, int32_t,
                            UConverterCallbackReason reason, UErrorCode *error) {
    // The reasons above UCNV_IRREGULAR are notices that the converter is being reset, closed or
    // cloned. No input is at fault then, so nothing may be written.
    if (reason > UCNV_IRREGULAR) {
        return;
    }
    *error = U_ZERO_ERROR;
    // ICU calls with the error already set; it has to be cleared first, or this write would do
    // nothing and the conversion would stop.
    ucnv_cbToUWriteUChars(args, &kDefaultUnicodeCharacter, 1, 0, error);
}

// Exact mappings only: a character without one becomes the default character "?", never
// a look-alike from the page's fallback table.
Converter OpenConverter(int codePage) {
    const char *name = ConverterName(codePage);
    if (name == nullptr) {
        return nullptr;
    }
    UErrorCode error = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &error));
    if (U_FAILURE(error)) {
        return nullptr;
    }
    ucnv_setFallback(converter.get(), false);
    // ICU functions return at once when the error code already holds a failure, so the single
    // check after the three calls catches a failure in any of them.
    ucnv_setSubstChars(converter.get(), &kDefaultCharacter, 1, &error);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr,
                          nullptr, &error);
    // Without this callback ICU would put U+FFFD for undefined bytes, not "?".
    ucnv_setToUCallBack(converter.get(), SubstituteQuestionMark, nullptr, nullptr, nullptr, &error);
    if (U_FAILURE(error)) {
        return nullptr;
    }
    return converter;
}

// When ICU fails, the text comes back as it was, so composing never loses characters.
std::u16string Normalize(std::u16string_view text) {
    UErrorCode error = U_ZERO_ERROR;
    const UNormalizer2 *nfc = unorm2_getNFCInstance(&error);
    if (U_FAILURE(error)) {
        return std::u16string(text);
    }
    const auto length = static_cast<int32_t>(text.size());
    // NFC never grows a text by more than a factor of three.
    std::u16string composed(text.size() * 3 + 1, u'\0');
    const int32_t written = unorm2_normalize(nfc, text.data(), length, composed.data(),
                                             static_cast<int32_t>(composed.size()), &error);
    if (U_FAILURE(error)) {
        return std::u16string(text);
    }
    composed.resize(static_cast<size_t>(written));
    return composed;
}

// The second test catches non-spacing marks whose combining class is zero. Only single UTF-16
// units are looked at, so a mark outside the basic plane, stored as a surrogate pair, does not
// count as one.
bool IsCombiningMark(char16_t unit) {
    return u_getCombiningClass(unit) != 0 || u_charType(unit) == U_NON_SPACING_MARK;
}

// The composite check joins a base character with the non-spacing marks that follow it
// into its precomposed form; characters without marks stay as they are (a lone Angstrom
// sign is not turned into the letter Å).
std::u16string Compose(std::u16string_view text) {
    std::u16string result;
    result.reserve(text.size());
    size_t i = 0;
    // Each round takes one unit and the marks behind it: "e" followed by U+0301 is a run of two
    // and becomes "é". A mark at the very start has no base and is taken as the first unit itself.
    while (i < text.size()) {
        size_t end = i + 1;
        while (end < text.size() && IsCombiningMark(text[end])) {
            ++end;
        }
        if (end - i > 1) {
            result += Normalize(text.substr(i, end - i));
        } else {
            result += text[i];
        }
        i = end;
    }
    return result;
}

}  // namespace

// Reads up to two digits as a byte, with blanks and line ends as separators: "1B 4 0A" gives 1B 04
// 0A, and "1B4" gives 1B 04. Any other character, a tab included, makes the whole result 0, the
// same as for empty input, though output may already hold the bytes before it. The output needs
// room for one byte per digit pair or lone digit.
int32_t ParseHexText(const uint8_t *input, size_t inputLength, uint8_t *output) {
    const size_t n = LengthToZero(input, inputLength);
    size_t i = 0;
    size_t count = 0;
    while (i < n) {
        const uint8_t c = input[i];
        if (IsHexSeparator(c)) {
            ++i;
            continue;
        }
        int high = 0;
        int low = 0;
        // A digit at the end or before a separator stands alone and is the low half, with high
        // left at 0. The end is tested first so that input[i + 1] is never read past n.
        if (i + 1 == n || IsHexSeparator(input[i + 1])) {
            low = HexDigitValue(c);
        } else {
            high = HexDigitValue(c);
            low = HexDigitValue(input[i + 1]);
        }
        // The limit keeps count within the int32_t it is returned as.
        if (high < 0 || low < 0 || count == static_cast<size_t>(INT32_MAX)) {
            return 0;
        }
        // count never passes i, so writing into the input itself is safe.
        output[count] = static_cast<uint8_t>(high * 16 + low);
        ++count;
        // After a lone digit this also steps over its separator, or one past n at the end, which
        // the loop condition allows for.
        i += 2;
    }
    return static_cast<int32_t>(count);
}

// Parses in place, as the bytes never outnumber the characters read, then cuts the vector to the
// count; refused input gives an empty vector.
std::vector<uint8_t> ParseHexText(std::string_view input) {
    std::vector<uint8_t> bytes(input.begin(), input.end());
    const int32_t count = ParseHexText(bytes.data(), bytes.size(), bytes.data());
    bytes.resize(static_cast<size_t>(count));
    return bytes;
}

// Shows the bytes up to the first zero as pairs of capital hex digits with blanks between: 41 0D
// 0A 42 becomes "41 0D 0A", a line break, then " 42". The blank goes before each byte, so every
// line but the first begins with one.
std::u16string FormatHexView(std::string_view bytes) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.data());
    const size_t n = LengthToZero(data, bytes.size());
    std::u16string view;
    view.reserve(n * 3);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t b = data[i];
        view += u' ';
        view += kDigits[b >> 4];
        view += kDigits[b & 0x0F];
        // The break comes after a line feed, or after whatever byte follows a carriage return. CR
        // LF therefore breaks once, after the LF, and 0D 41 breaks after the 41.
        if (b == kLineFeed || (i > 0 && data[i - 1] == kCarriageReturn)) {
            view += u"\r\n";
        }
    }
    if (!view.empty()) {
        view.erase(0, 1);
    }
    return view;
}

bool IsSupportedCodePage(int codePage) {
    return ConverterName(codePage) != nullptr;
}

// An unsupported page and a failed conversion both give an empty string, just as empty text does;
// IsSupportedCodePage tells the first case apart.
std::string ToCodePage(std::u16string_view text, int codePage, bool compose) {
    Converter converter = OpenConverter(codePage);
    if (!converter) {
        return {};
    }
    std::u16string composed = compose ? Compose(text) : std::u16string(text);
    // The micro sign is exchanged before the conversion because it concerns characters; the
    // controls are put right afterwards because they concern bytes.
    if (codePage == kCodePagePortuguese) {
        MicroSignToIbm(composed);
    }
    const auto length = static_cast<int32_t>(composed.size());
    // The ICU macro gives the worst case for the page, so the output cannot overflow; the string
    // is cut to the real length below.
    std::string bytes(static_cast<size_t>(UCNV_GET_MAX_BYTES_FOR_STRING(
                          length, ucnv_getMaxCharSize(converter.get()))),
                      '\0');
    UErrorCode error = U_ZERO_ERROR;
    const int32_t written =
        ucnv_fromUChars(converter.get(), bytes.data(), static_cast<int32_t>(bytes.size()),
                        composed.data(), length, &error);
    if (U_FAILURE(error)) {
        return {};
    }
    bytes.resize(static_cast<size_t>(written));
    if (codePage == kCodePagePortuguese) {
        for (char &byte : bytes) {
            byte = static_cast<char>(IbmControlToWindows(static_cast<uint8_t>(byte)));
        }
    }
    return bytes;
}

// Lists each character that would print as "?", once, in order of first appearance. Composing
// comes first, so a letter and its accent are judged as the one character that would be sent. For
// an unsupported page the list is empty, since ToCodePage then returns no "?".
std::vector<char32_t> CharactersOutsideCodePage(std::u16string_view text, int codePage,
                                                bool compose) {
    const std::u16string checked = compose ? Compose(text) : std::u16string(text);
    std::vector<char32_t> outside;
    std::set<char32_t> seen;
    size_t i = 0;
    while (i < checked.size()) {
        const size_t start = i;
        UChar32 c = 0;
        // Moves i past one or two units, so start to i spans a whole character even when it is a
        // surrogate pair.
        U16_NEXT(checked.data(), i, checked.size(), c);
        // A real question mark converts to "?" too and would look like a missing character, so it
        // is left out beforehand.
        if (c == kDefaultUnicodeCharacter || !seen.insert(char32_t(c)).second) {
            continue;
        }
        if (ToCodePage(std::u16string_view(checked).substr(start, i - start), codePage) ==
            std::string(1, kDefaultCharacter)) {
            outside.push_back(char32_t(c));
        }
    }
    return outside;
}

std::u16string FromCodePage(std::string_view bytes, int codePage) {
    Converter converter = OpenConverter(codePage);
    if (!converter) {
        return {};
    }
    // Decoding stops at the first zero byte; when there is none, find gives npos and substr takes
    // everything.
    std::string input(bytes.substr(0, bytes.find('\0')));
    if (codePage == kCodePagePortuguese) {
        for (char &byte : input) {
            byte = static_cast<char>(WindowsControlToIbm(static_cast<uint8_t>(byte)));
        }
    }
    // Every byte yields at most one UTF-16 unit in these pages.
    std::u16string text(input.size() + 1, u'\0');
    UErrorCode error = U_ZERO_ERROR;
    // The extra unit in text leaves room for the terminating zero ICU adds; written does not count
    // it.
    const int32_t written =
        ucnv_toUChars(converter.get(), text.data(), static_cast<int32_t>(text.size()), input.data(),
                      static_cast<int32_t>(input.size()), &error);
    if (U_FAILURE(error)) {
        return {};
    }
    text.resize(static_cast<size_t>(written));
    if (codePage == kCodePagePortuguese) {
        // Undoes the table's reading of E6, so that the byte comes back as the micro sign.
        std::replace(text.begin(), text.end(), kGreekMu, kMicroSign);
    }
    return text;
}

// Three bytes per unit always suffice: a surrogate pair takes four bytes for its two units, and an
// unpaired surrogate becomes U+FFFD, which takes three.
std::string ToUtf8(std::u16string_view text) {
    std::string bytes(text.size() * 3, '\0');
    int32_t written = 0;
    UErrorCode error = U_ZERO_ERROR;
    u_strToUTF8WithSub(bytes.data(), static_cast<int32_t>(bytes.size()), &written, text.data(),
                       static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &error);
    if (U_FAILURE(error)) {
        return {};
    }
    bytes.resize(static_cast<size_t>(written));
    return bytes;
}

// UTF-8 never needs more UTF-16 units than it has bytes, so the size of the input is enough.
// Malformed sequences become U+FFFD; IsValidUtf8 is the way to detect them.
std::u16string FromUtf8(std::string_view text) {
    std::u16string units(text.size(), u'\0');
    int32_t written = 0;
    UErrorCode error = U_ZERO_ERROR;
    u_strFromUTF8WithSub(units.data(), static_cast<int32_t>(units.size()), &written, text.data(),
                         static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &error);
    if (U_FAILURE(error)) {
        return {};
    }
    units.resize(static_cast<size_t>(written));
    return units;
}

// Only measures, with no output buffer. Valid text that is not empty therefore ends in the
// overflow error, which counts as success here, while malformed bytes give a different error.
// Empty input is valid.
bool IsValidUtf8(std::string_view bytes) {
    int32_t needed = 0;
    UErrorCode error = U_ZERO_ERROR;
    u_strFromUTF8(nullptr, 0, &needed, bytes.data(), static_cast<int32_t>(bytes.size()), &error);
    return error == U_BUFFER_OVERFLOW_ERROR || error == U_STRING_NOT_TERMINATED_WARNING ||
           U_SUCCESS(error);
}
