#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "link/CommandBytes.h"

// Setting commands, the code-page chart and the barcode samples of the advanced settings
// window. Selections are combo-box line positions and go into the blocks as they are.

struct CodePageEntry {
    int32_t code;
    std::u16string_view label;
};

// The code-page list in combo-box order, closed by the entry -1 "End!!", which is never
// shown. Labels and the last entry repeat, as the printers' own lists do.
std::span<const CodePageEntry> CodePageList();
inline constexpr int32_t kCodePageListEnd = -1;

// The file row sends a whole file in one block, whose length is a signed 32-bit count.
inline constexpr uint64_t kFileSendMaxBytes = 0x7FFFFFFF;

// 1F 1B 1F FF nn 0A 00: the low byte of the code.
Block CodePageCommand(int32_t code);
// The lines of the window's lists, in their order: a line's position goes into its block.
inline constexpr std::u16string_view kPrintWidthLines[] = {u"72mm", u"76mm", u"80mm", u"48mm",
                                                           u"52mm", u"56mm", u"64mm", u"68mm"};
inline constexpr std::u16string_view kSerialSpeedLines[] = {u"9600", u"19200", u"38400", u"115200"};
inline constexpr std::u16string_view kBeeperLines[] = {u"ON", u"OFF"};
// Number lists "1" to the count.
inline constexpr int kDensityLines = 8;
inline constexpr int kSensitivityLines = 24;
inline constexpr int kBarcodeHeightLines = 255;
// The height list opens on "129".
inline constexpr int kBarcodeHeightStartLine = 128;

// 1F 1B 1F 13 14 nn 00 00 00 00 with nn = selection + 1.
Block DensityCommand(int selection);
// 1F 1B 1F BE nn 0A 00: 0 = 9600, 1 = 19200, 2 = 38400, 3 = 115200.
Block SerialSpeedCommand(int selection);
// 1F 1B 1F E1 13 14 nn 00 00 00 00: 0 = 72 mm ... 7 = 68 mm in the width list's order.
Block PrintWidthCommand(int selection);

enum class PrinterInterface : uint8_t { Usb = 0x00, EmulatedSerial = 0x01 };
// 1F 1B 1F B8 13 14 nn 00.
Block InterfaceCommand(PrinterInterface kind);
// 02 03 80 00: the impact printer's H-pattern line.
Block HPatternCommand();
// 1F 1B 1F 42 "eep" nn 0A 00, nn 08 for on and 06 for off.
Block BeeperCommand(bool on);

enum class SensitivityValue : uint8_t { First = 0x30, Second = 0x31 };
// 1F 1B 1F 83 04 05 06 30|31 nn with nn = selection + 1.
Block SensitivityCommand(SensitivityValue which, int selection);

// The four blocks of the code-page test chart, in sending order: 1B 4D 01, the chart,
// 1B 4D 00, the chart again.
std::vector<Block> CodePageChartBlocks();
// The 152-byte chart: initialise, the byte values 80 to FF, feed and cut.
Block CodePageChart();

// The barcode sample of type 0 ("UPC_A") to 8 ("CODE128") with the height list's
// position (one less than the height shown); nothing for any other type.
inline constexpr int kBarcodeTypeCount = 9;
inline constexpr std::u16string_view kBarcodeTypeLines[kBarcodeTypeCount] = {
    u"UPC_A", u"UPC_C",   u"EAN(JAN)13", u"EAN(JAN)8", u"CODE39",
    u"ITF",   u"CODABAR", u"CODE93",     u"CODE128"};
std::optional<Block> BarcodeSample(int type, int heightSelection);
