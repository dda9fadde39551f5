#include "tools/virtual-printer/CodePages.h"

#include <unicode/ucnv.h>

#include <array>
#include <memory>

#include "link/Conversions.h"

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

struct ConverterCloser {
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};

// The link converts only the program's own pages (860, 936 and the ANSI page); the other
// printer tables are decoded here with ICU's table of the same number.
std::u16string DecodeOtherPage(std::string_view bytes, int host) {
    const std::string name =
        (host >= 1250 && host <= 1258 ? "windows-" : "ibm-") + std::to_string(host);
    UErrorCode error = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(name.c_str(), &error));
    if (U_FAILURE(error)) {
        error = U_ZERO_ERROR;
        converter.reset(ucnv_open("ibm-437", &error));
        if (U_FAILURE(error)) {
            return std::u16string(bytes.size(), u'?');
        }
    }
    std::u16string text(bytes.size() * 2 + 1, u'\0');
    error = U_ZERO_ERROR;
    const int32_t written =
        ucnv_toUChars(converter.get(), text.data(), static_cast<int32_t>(text.size()), bytes.data(),
                      static_cast<int32_t>(bytes.size()), &error);
    if (U_FAILURE(error)) {
        return std::u16string(bytes.size(), u'?');
    }
    text.resize(static_cast<size_t>(written));
    return text;
}

}  // namespace

std::string_view CodePageLabel(int code) {
    const CodePageRow *row = Find(code);
    return row != nullptr ? row->label : std::string_view{};
}

int HostCodePage(int code) {
    const CodePageRow *row = Find(code);
    return row != nullptr ? row->host : kDefaultHost;
}

std::u16string DecodePrinterText(const PrinterState &state, std::string_view bytes) {
    const int host = state.chineseMode ? kCodePageGbk : HostCodePage(state.codePage);
    return IsSupportedCodePage(host) ? FromCodePage(bytes, host) : DecodeOtherPage(bytes, host);
}

std::string DecodeSettingText(std::string_view bytes) {
    return ToUtf8(FromCodePage(bytes, kAnsiCodePage));
}

}  // namespace vprinter
