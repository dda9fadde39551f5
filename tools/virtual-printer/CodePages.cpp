#include "tools/virtual-printer/CodePages.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include "tools/virtual-printer/LogText.h"

namespace vprinter {

namespace {

struct CodePageRow {
    int code;
    std::string_view label;
    int host;
};

constexpr int kDefaultHost = 437;

// The printer code-table numbers of the advanced settings window, with the host code
// page that holds the same characters.
constexpr std::array<CodePageRow, 69> kCodePages = {{
    {0, "PC437(Europe)", 437},
    {1, "(katakana)", kDefaultHost},
    {2, "PC850(Multi)", 850},
    {3, "PC860(PT)", 860},
    {4, "PC863(CA)", 863},
    {5, "PC865(Nordic)", 865},
    {6, "(West Europe)", 1252},
    {7, "(Greek)", 737},
    {8, "(Hebrew)", 862},
    {9, "(East Europe)", 852},
    {10, "(Iran)", kDefaultHost},
    {16, "(WPC1252)", 1252},
    {17, "PC866(Cyri - 2)", 866},
    {18, "PC852 - Latin2", 852},
    {19, "(PC858)", 858},
    {20, "(IranII)", kDefaultHost},
    {21, "(Latvian)", 1257},
    {22, "(Arabic)", 864},
    {23, "(PT1511251)", 1251},
    {24, "(PC747)", kDefaultHost},
    {25, "(WPC1257)", 1257},
    {27, "(Vietnam)", 1258},
    {28, "(PC864)", 864},
    {29, "(PC1001)", kDefaultHost},
    {30, "(Uigur)", kDefaultHost},
    {31, "(Hebrew)", 862},
    {32, "WPC1255(IL)", 1255},
    {33, "WPC1256", 1256},
    {255, "(Thai)", 874},
    {50, "PC437(Europe)", 437},
    {51, "(Katakana)", kDefaultHost},
    {52, "PC437(Europe)", 437},
    {53, "PC858(Multi)", 858},
    {54, "PC852(Latin2)", 852},
    {55, "PC860(PT)", 860},
    {56, "PC861(IS)", 861},
    {57, "PC863(CA)", 863},
    {58, "PC865(Nordic)", 865},
    {59, "PC866(RU)", 866},
    {60, "PC855(BGL)", 855},
    {61, "PC857(TR)", 857},
    {62, "PC862(Hebrew)", 862},
    {63, "PC864 - Arabic", 864},
    {64, "PC737(Greek)", 737},
    {65, "PC851(Greek)", 869},
    {66, "PC869(Greek)", 869},
    {67, "PC928(Greek)", 737},
    {68, "PC772(LTU)", 1257},
    {69, "PC774(LT)", 1257},
    {70, "PC874(Thai)", 874},
    {71, "WPC1252(LT1)", 1252},
    {72, "WPC1250(Lati2)", 1250},
    {73, "WPC1251(CY)", 1251},
    {74, "PC3840(IBM - Ru)", 866},
    {75, "PC3841(Gost)", 866},
    {76, "PC3843(Polish)", 852},
    {77, "PC3844(CS2)", 852},
    {78, "PC3845(HU)", 852},
    {79, "3846(TR)", 857},
    {80, "PC3847(B - ABNT)", 860},
    {81, "PC3848(BR)", 860},
    {82, "PC1001(Arabic)", 864},
    {83, "PC2001(LT)", 1257},
    {84, "PC3001(EE - 1)", 1257},
    {85, "PC3002(EE - 2)", 1257},
    {86, "PC3011(LV - 1)", 1257},
    {87, "PC3012(LV - 2)", 1257},
    {88, "PC3021(BG)", 855},
    {89, "PC3041(MT)", kDefaultHost},
}};

const CodePageRow *Find(int code) {
    for (const CodePageRow &row : kCodePages) {
        if (row.code == code) {
            return &row;
        }
    }
    return nullptr;
}

// The code pages the program sends text in.
constexpr int kPortuguese = 860;
constexpr int kGbk = 936;
constexpr int kAnsi = 1252;

// ICU's stock table for a host code page. The printer decodes with tables of its own
// rather than the program's, so that an error the program makes in its conversion shows
// on the receipt instead of being undone here.
std::string TableName(int host) {
    switch (host) {
        case kGbk:
            return "GBK";
        case kAnsi:
            return "windows-1252";
        default:
            return (host >= 1250 && host <= 1258 ? "windows-" : "ibm-") + std::to_string(host);
    }
}

// Where the Windows table of code page 860 differs from IBM's: the controls 1A, 1C and 7F
// stand for themselves (IBM moves them round), and E6 is the micro sign (IBM's Greek mu).
struct Correction {
    uint8_t byte;
    char16_t character;
};
constexpr std::array<Correction, 4> kPortugueseCorrections = {{
    {0x1A, 0x001A},
    {0x1C, 0x001C},
    {0x7F, 0x007F},
    {0xE6, 0x00B5},
}};

struct ConverterCloser {
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// A byte sequence the table leaves out prints as "?".
void QuestionMarkForMissing(const void *, UConverterToUnicodeArgs *args, const char *, int32_t,
                            UConverterCallbackReason reason, UErrorCode *error) {
    if (reason > UCNV_IRREGULAR) {
        return;
    }
    *error = U_ZERO_ERROR;
    const UChar questionMark = u'?';
    ucnv_cbToUWriteUChars(args, &questionMark, 1, 0, error);
}

Converter OpenTable(int host) {
    UErrorCode error = U_ZERO_ERROR;
    Converter converter(ucnv_open(TableName(host).c_str(), &error));
    if (U_FAILURE(error)) {
        error = U_ZERO_ERROR;
        converter.reset(ucnv_open("ibm-437", &error));
        if (U_FAILURE(error)) {
            return nullptr;
        }
    }
    ucnv_setToUCallBack(converter.get(), QuestionMarkForMissing, nullptr, nullptr, nullptr, &error);
    return converter;
}

// Opening a converter looks its table up by name, which costs far more than decoding a
// line of text; each thread keeps the ones it has opened (null when none opens).
UConverter *TableConverter(int host) {
    thread_local std::map<int, Converter> opened;
    auto found = opened.find(host);
    if (found == opened.end()) {
        found = opened.emplace(host, OpenTable(host)).first;
    }
    return found->second.get();
}

std::u16string DecodeWithConverter(std::string_view bytes, int host) {
    UConverter *converter = TableConverter(host);
    if (converter == nullptr) {
        return std::u16string(bytes.size(), u'?');
    }
    std::u16string text(bytes.size() * 2 + 1, u'\0');
    UErrorCode error = U_ZERO_ERROR;
    // Each conversion starts afresh: ucnv_toUChars resets the converter first.
    const int32_t written = ucnv_toUChars(converter, text.data(), static_cast<int32_t>(text.size()),
                                          bytes.data(), static_cast<int32_t>(bytes.size()), &error);
    if (U_FAILURE(error)) {
        return std::u16string(bytes.size(), u'?');
    }
    text.resize(static_cast<size_t>(written));
    return text;
}

// A single-byte page decodes each byte on its own, so its whole table is worked out once
// and text is decoded by looking bytes up. Empty for a page whose bytes do not each give
// one character (GBK).
using ByteTable = std::array<char16_t, 256>;

std::optional<ByteTable> BuildByteTable(int host) {
    UConverter *converter = TableConverter(host);
    if (converter == nullptr || ucnv_getMaxCharSize(converter) != 1) {
        return std::nullopt;
    }
    ByteTable table{};
    for (size_t value = 0; value < table.size(); ++value) {
        const std::string byte(1, static_cast<char>(value));
        const std::u16string character = DecodeWithConverter(byte, host);
        if (character.size() != 1) {
            return std::nullopt;
        }
        table[value] = character[0];
    }
    if (host == kPortuguese) {
        // Code page 860 as Windows has it.
        for (const Correction &correction : kPortugueseCorrections) {
            table[correction.byte] = correction.character;
        }
    }
    return table;
}

// A table of a host page, worked out the first time a thread asks for it.
template <typename Table, std::optional<Table> (*Build)(int)>
const std::optional<Table> &BuiltOnce(int host) {
    thread_local std::map<int, std::optional<Table>> built;
    // Text comes in runs of one page: the page of the last run is found at once.
    thread_local int lastHost = 0;
    thread_local const std::optional<Table> *last = nullptr;
    if (last != nullptr && host == lastHost) {
        return *last;
    }
    auto found = built.find(host);
    if (found == built.end()) {
        found = built.emplace(host, Build(host)).first;
    }
    lastHost = host;
    last = &found->second;
    return *last;
}

const std::optional<ByteTable> &ByteTableOf(int host) {
    return BuiltOnce<ByteTable, BuildByteTable>(host);
}

// How each byte of a single-byte page shows inside a quoted log text.
struct QuotedByte {
    std::array<char, 4> text;
    uint8_t length;
};
struct QuotedTable {
    std::array<QuotedByte, 256> bytes;
    // Every printable ASCII byte but the quote and the backslash shows as itself, as on
    // most pages: runs of them are copied a word at a time.
    bool asciiAsItself = false;
};

std::optional<QuotedTable> BuildQuotedTable(int host) {
    const std::optional<ByteTable> &characters = ByteTableOf(host);
    if (!characters) {
        return std::nullopt;
    }
    QuotedTable table{};
    std::string quoted;
    table.asciiAsItself = true;
    for (size_t value = 0; value < table.bytes.size(); ++value) {
        quoted.clear();
        AppendQuoted(quoted, Utf8(std::u16string_view(&(*characters)[value], 1)));
        // Without its two quotes; at most "\xNN" or three bytes of UTF-8.
        QuotedByte &entry = table.bytes[value];
        entry.length = static_cast<uint8_t>(quoted.size() - 2);
        quoted.copy(entry.text.data(), entry.length, 1);
        const bool plainAscii = value >= 0x20 && value < 0x7F && value != '"' && value != '\\';
        if (plainAscii && (entry.length != 1 || entry.text[0] != static_cast<char>(value))) {
            table.asciiAsItself = false;
        }
    }
    return table;
}

// How many of the eight bytes of WORD, from its first in memory, are printable ASCII other
// than the quote and the backslash. Each test below marks the high bit of the bytes it
// finds; a borrow can mark a byte after a found one, never before it, so the first mark
// is exact.
int PlainAsciiPrefix(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101;
    constexpr uint64_t kHighs = 0x8080808080808080;
    const auto zeros = [](uint64_t w) { return (w - kOnes) & ~w & kHighs; };
    const uint64_t marks = (word & kHighs) | ((word - kOnes * 0x20) & ~word & kHighs) |
                           zeros(word ^ (kOnes * 0x7F)) | zeros(word ^ (kOnes * '"')) |
                           zeros(word ^ (kOnes * '\\'));
    return marks == 0 ? 8 : std::countr_zero(marks) / 8;
}

const std::optional<QuotedTable> &QuotedTableOf(int host) {
    return BuiltOnce<QuotedTable, BuildQuotedTable>(host);
}

}  // namespace

int PrinterTextHost(const PrinterState &state) {
    return state.chineseMode ? kGbk : HostCodePage(state.codePage);
}

std::string_view CodePageLabel(int code) {
    const CodePageRow *row = Find(code);
    return row != nullptr ? row->label : std::string_view{};
}

int HostCodePage(int code) {
    // Looked up for every text run: a table of every table number, worked out when built.
    static constexpr std::array<int, 256> kHostOf = [] {
        std::array<int, 256> hosts{};
        hosts.fill(kDefaultHost);
        for (const CodePageRow &row : kCodePages) {
            hosts[static_cast<size_t>(row.code)] = row.host;
        }
        return hosts;
    }();
    return code >= 0 && code < static_cast<int>(kHostOf.size()) ? kHostOf[static_cast<size_t>(code)]
                                                                : kDefaultHost;
}

std::u16string DecodeCodePage(std::string_view bytes, int host) {
    const std::optional<ByteTable> &table = ByteTableOf(host);
    if (!table) {
        return DecodeWithConverter(bytes, host);
    }
    std::u16string text(bytes.size(), u'\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        text[i] = (*table)[static_cast<uint8_t>(bytes[i])];
    }
    return text;
}

std::u16string DecodePrinterText(const PrinterState &state, std::string_view bytes) {
    return DecodeCodePage(bytes, PrinterTextHost(state));
}

void AppendQuotedPrinterText(std::string &out, int host, std::string_view bytes) {
    const std::optional<QuotedTable> &table = QuotedTableOf(host);
    if (!table) {
        AppendQuoted(out, Utf8(DecodeCodePage(bytes, host)));
        return;
    }
    const size_t start = out.size();
    out.resize(start + bytes.size() * sizeof(QuotedByte::text) + 2);
    char *end = out.data() + start;
    *end++ = '"';
    size_t at = 0;
    const bool wordWise = table->asciiAsItself && std::endian::native == std::endian::little;
    while (at < bytes.size()) {
        if (wordWise && bytes.size() - at >= sizeof(uint64_t)) {
            // The room kept for four bytes a byte holds the whole word.
            uint64_t word = 0;
            std::memcpy(&word, bytes.data() + at, sizeof word);
            std::memcpy(end, &word, sizeof word);
            const int plain = PlainAsciiPrefix(word);
            end += plain;
            at += static_cast<size_t>(plain);
            if (plain == sizeof word) {
                continue;
            }
        }
        const QuotedByte &quoted = table->bytes[static_cast<uint8_t>(bytes[at++])];
        std::copy_n(quoted.text.data(), quoted.text.size(), end);
        end += quoted.length;
    }
    *end++ = '"';
    out.resize(static_cast<size_t>(end - out.data()));
}

std::string DecodeSettingText(std::string_view bytes) {
    return Utf8(DecodeCodePage(bytes, kAnsi));
}

std::string Utf8(std::u16string_view text) {
    std::string utf8(text.size() * 3, '\0');
    int32_t length = 0;
    UErrorCode error = U_ZERO_ERROR;
    u_strToUTF8WithSub(utf8.data(), static_cast<int32_t>(utf8.size()), &length, text.data(),
                       static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &error);
    utf8.resize(U_SUCCESS(error) ? static_cast<size_t>(length) : 0);
    return utf8;
}

}  // namespace vprinter
