/*
 * Builds the byte blocks for the printer's advanced settings and for its test prints. The setting
 * commands wrap a function code and a value from the window in a VendorBlock, while the code page
 * chart and barcode sample are assembled from ESC, FS and GS sequences. Nothing is sent here:
 * callers receive finished blocks. Values are cut to one byte without a range check, apart from
 * the barcode type.
 */
#include "config/core/AdvancedCommands.h"

#include <array>
#include <string>

namespace {

constexpr uint8_t kFunctionCodePage = 0xFF;
constexpr uint8_t kFunctionDensity = 0x13;
constexpr uint8_t kFunctionSerialSpeed = 0xBE;
constexpr uint8_t kFunctionPrintWidth = 0xE1;
constexpr uint8_t kFunctionInterface = 0xB8;
constexpr uint8_t kFunctionBeeper = 0x42;
constexpr uint8_t kFunctionSensitivity = 0x83;

constexpr uint8_t kBeeperOn = 0x08;
constexpr uint8_t kBeeperOff = 0x06;

// ESC M n: character font; the chart is printed once in font B and once in font A.
constexpr uint8_t kSelectFont = 0x4D;
constexpr uint8_t kFontB = 0x01;
constexpr uint8_t kFontA = 0x00;

constexpr uint8_t kInitialise = 0x40;  // ESC @
constexpr uint8_t kAlign = 0x61;       // ESC a n
constexpr uint8_t kAlignCentre = 0x01;
constexpr uint8_t kPrintMode = 0x21;  // ESC ! n
constexpr uint8_t kKanjiOff = 0x2E;   // FS . : the chart bytes print as single-byte characters
constexpr uint8_t kKanjiOn = 0x26;    // FS & : and the printer goes back to double-byte text
constexpr uint8_t kCut = 0x56;        // GS V m n
constexpr uint8_t kCutAfterFeed = 0x41;
constexpr uint8_t kCutFeedDots = 0x48;
constexpr uint8_t kHriPosition = 0x48;  // GS H n
constexpr uint8_t kHriNone = 0x00;
constexpr uint8_t kModuleWidth = 0x77;    // GS w n
constexpr uint8_t kBarcodeHeight = 0x68;  // GS h n
constexpr uint8_t kPrintBarcode = 0x6B;   // GS k m n d1...dn
// The type is added to this: type 0 gives 0x41 and type 6 gives 0x47.
constexpr uint8_t kFirstBarcodeSystem = 0x41;
constexpr uint8_t kNarrowModule = 0x02;
constexpr uint8_t kNormalModule = 0x03;

// Must match the case of SampleText that builds the Codabar text.
constexpr int kCodabar = 6;

// The row index is not the code: code 16 stands in row 11 and code 255 in row 28, so take the code
// from the entry. The last row is an end marker, not a page. The array size counts it too and must
// grow with every added row.
constexpr std::array<CodePageEntry, 71> kCodePages{{
    {0, u"PC437(Europe)"},
    {1, u"(katakana)"},
    {2, u"PC850(Multi)"},
    {3, u"PC860(PT)"},
    {4, u"PC863(CA)"},
    {5, u"PC865(Nordic)"},
    {6, u"(West Europe)"},
    {7, u"(Greek)"},
    {8, u"(Hebrew)"},
    {9, u"(East Europe)"},
    {10, u"(Iran)"},
    {16, u"(WPC1252)"},
    {17, u"PC866(Cyri - 2)"},
    {18, u"PC852 - Latin2"},
    {19, u"(PC858)"},
    {20, u"(IranII)"},
    {21, u"(Latvian)"},
    {22, u"(Arabic)"},
    {23, u"(PT1511251)"},
    {24, u"(PC747)"},
    {25, u"(WPC1257)"},
    {27, u"(Vietnam)"},
    {28, u"(PC864)"},
    {29, u"(PC1001)"},
    {30, u"(Uigur)"},
    {31, u"(Hebrew)"},
    {32, u"WPC1255(IL)"},
    {33, u"WPC1256"},
    {255, u"(Thai)"},
    {50, u"PC437(Europe)"},
    {51, u"(Katakana)"},
    {52, u"PC437(Europe)"},
    {53, u"PC858(Multi)"},
    {54, u"PC852(Latin2)"},
    {55, u"PC860(PT)"},
    {56, u"PC861(IS)"},
    {57, u"PC863(CA)"},
    {58, u"PC865(Nordic)"},
    {59, u"PC866(RU)"},
    {60, u"PC855(BGL)"},
    {61, u"PC857(TR)"},
    {62, u"PC862(Hebrew)"},
    {63, u"PC864 - Arabic"},
    {64, u"PC737(Greek)"},
    {65, u"PC851(Greek)"},
    {66, u"PC869(Greek)"},
    {67, u"PC928(Greek)"},
    {68, u"PC772(LTU)"},
    {69, u"PC774(LT)"},
    {70, u"PC874(Thai)"},
    {71, u"WPC1252(LT1)"},
    {72, u"WPC1250(Lati2)"},
    {73, u"WPC1251(CY)"},
    {74, u"PC3840(IBM - Ru)"},
    {75, u"PC3841(Gost)"},
    {76, u"PC3843(Polish)"},
    {77, u"PC3844(CS2)"},
    {78, u"PC3845(HU)"},
    {79, u"3846(TR)"},
    {80, u"PC3847(B - ABNT)"},
    {81, u"PC3848(BR)"},
    {82, u"PC1001(Arabic)"},
    {83, u"PC2001(LT)"},
    {84, u"PC3001(EE - 1)"},
    {85, u"PC3002(EE - 2)"},
    {86, u"PC3011(LV - 1)"},
    {87, u"PC3012(LV - 2)"},
    {88, u"PC3021(BG)"},
    {89, u"PC3041(MT)"},
    {89, u"PC3041(MT)"},
    {kCodePageListEnd, u"End!!"},
}};

// Keeps the low eight bits, so 255 becomes 0xFF and 256 would become 0.
uint8_t Byte(int value) {
    return static_cast<uint8_t>(value);
}

// m digit characters counting up from the digit k, wrapping from 9 to 0.
std::string Digits(int first, int count) {
    std::string digits;
    for (int i = 0; i < count; ++i) {
        // Digits(1, 10) gives "1234567890": the tenth step is (1 + 9) % 10 = 0.
        digits.push_back(static_cast<char>('0' + (first + i) % 10));
    }
    return digits;
}

// The two differ where the code needs characters the reader should not see, or where the line
// shows a check digit.
struct BarcodeSampleText {
    std::string data;
    std::string line;  // printed under the code
};

BarcodeSampleText SampleText(int type) {
    switch (type) {
        case 0:
            // The data leaves out the check digit, and the line shows it as 5. The digits in odd
            // places add up to 20, those in even places to 25; 3 * 20 + 25 = 85, and 5 more
            // reaches 90.
            return {Digits(0, 11), "UPC_A " + Digits(0, 11) + "5"};
        case 1:
            return {Digits(0, 11), "UPC_E " + Digits(0, 6) + "05"};
        case 2:
            return {Digits(0, 12), "EAN(JAN)13 " + Digits(0, 12)};
        case 3:
            return {Digits(0, 7), "EAN(JAN)8 " + Digits(0, 7)};
        case 4:
            return {Digits(0, 7), "CODE39 " + Digits(0, 7)};
        case 5:
            return {Digits(0, 10), "ITF " + Digits(0, 10)};
        case 6:
            // Codabar needs a start and a stop character, here B at both ends, which makes the
            // data 12 bytes long.
            return {"B" + Digits(1, 10) + "B", "CODABAR " + Digits(0, 10)};
        case 7:
            return {Digits(0, 10), "CODE93 " + Digits(0, 10)};
        default:
            // The prefix {B selects code set B and counts in the length, so eight digits make 10
            // bytes. Any type above 7 ends here.
            return {"{B" + Digits(0, 8), "CODE128 " + Digits(0, 8)};
    }
}

}  // namespace

// The span points at a constant of static storage, so callers may keep it.
std::span<const CodePageEntry> CodePageList() {
    return kCodePages;
}

Block CodePageCommand(int32_t code) {
    return VendorBlock(kFunctionCodePage, {Byte(code), LF, NUL});
}

// The window counts from 0 and the command from 1: the first choice is sent as 1.
Block DensityCommand(int selection) {
    return VendorBlock(kFunctionDensity, {kSettingKeyB, Byte(selection + 1), NUL, NUL, NUL, NUL});
}

// The selection is sent as it is, from 0, unlike the density.
Block SerialSpeedCommand(int selection) {
    return VendorBlock(kFunctionSerialSpeed, {Byte(selection), LF, NUL});
}

Block PrintWidthCommand(int selection) {
    return VendorBlock(kFunctionPrintWidth,
                       {kSettingKeyA, kSettingKeyB, Byte(selection), NUL, NUL, NUL, NUL});
}

Block InterfaceCommand(PrinterInterface kind) {
    return VendorBlock(kFunctionInterface,
                       {kSettingKeyA, kSettingKeyB, static_cast<uint8_t>(kind), NUL});
}

Block HPatternCommand() {
    return {0x02, 0x03, 0x80, NUL};
}

Block BeeperCommand(bool on) {
    // The letters go in front of the on/off byte, so the order of the two appends is the order
    // sent.
    Block block = VendorBlock(kFunctionBeeper);
    Append(block, "eep");
    Append(block, {on ? kBeeperOn : kBeeperOff, LF, NUL});
    return block;
}

// The byte of which tells the printer what value is being set; the selection follows it, raised by
// one so that the first choice is 1.
Block SensitivityCommand(SensitivityValue which, int selection) {
    return VendorBlock(kFunctionSensitivity, {kMarkKeyA, kMarkKeyB, kMarkKeyC,
                                              static_cast<uint8_t>(which), Byte(selection + 1)});
}

Block CodePageChart() {
    // Double-byte mode must be off before the chart, or the printer would join the bytes from 0x80
    // up in pairs.
    Block chart{CR, LF, ESC, kInitialise, FS, kKanjiOff, ESC, kPrintMode, 0x00};
    // The counter is an int because a uint8_t would wrap from 0xFF to 0 and the loop would never
    // end. It adds 128 bytes.
    for (int value = 0x80; value <= 0xFF; ++value) {
        chart.push_back(Byte(value));
    }
    // The LF prints the buffered characters before the reset and the cut. Double-byte mode comes
    // back last, so later text prints as before.
    Append(chart, {NUL, NUL, NUL, NUL, NUL, LF, ESC, kInitialise, GS, kCut, kCutAfterFeed,
                   kCutFeedDots, FS, kKanjiOn, NUL});
    return chart;
}

std::vector<Block> CodePageChartBlocks() {
    return {
        {ESC, kSelectFont, kFontB}, CodePageChart(), {ESC, kSelectFont, kFontA}, CodePageChart()};
}

std::optional<Block> BarcodeSample(int type, int heightSelection) {
    // A type outside the range gives no block, so the caller must check the result before sending.
    if (type < 0 || type >= kBarcodeTypeCount) {
        return std::nullopt;
    }
    const BarcodeSampleText text = SampleText(type);
    // The printer's own text under the bars is switched off because the sample prints its own
    // line.
    Block block{ESC, kInitialise, ESC, kAlign, kAlignCentre, GS, kHriPosition, kHriNone};
    Append(block, {GS, kModuleWidth, type == kCodabar ? kNarrowModule : kNormalModule});
    Append(block, {GS, kBarcodeHeight, Byte(heightSelection)});
    // This form of the command takes a length and no terminator. Type 0 gives 0x41, then 11, then
    // the 11 digits. A wrong length would draw the caption into the code or leave data to print as
    // text.
    Append(block, {GS, kPrintBarcode, Byte(kFirstBarcodeSystem + type),
                   Byte(static_cast<int>(text.data.size()))});
    Append(block, text.data);
    Append(block, text.line);
    // The line feeds print the caption, and the reset then undoes the centring, so the next job
    // starts from the defaults.
    Append(block, {LF, LF, ESC, kInitialise, NUL});
    return block;
}
