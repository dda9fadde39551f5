#pragma once

#include "link/CommandBytes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// The printer's own QR command: the window sends the text and the two settings and the
// printer draws the code itself.

using QrBlock = Block;

// Error-correction levels in the order of the window's list "7%", "15%", "25%", "30%".
enum class QrErrorCorrection : uint8_t { Low = 0, Medium = 1, Quartile = 2, High = 3 };

inline constexpr int kQrMinModuleSize = 1;
inline constexpr int kQrMaxModuleSize = 16;
// The stored length k = n + 1 travels as two bytes.
inline constexpr size_t kQrMaxTextBytes = 0xFFFF - 1;
// The window opens on "7%" and "7".
inline constexpr QrErrorCorrection kQrStartLevel = QrErrorCorrection::Low;
inline constexpr int kQrStartModuleSize = 7;

// Why a print is refused, Chinese first, English second (chosen with Pick()).
inline constexpr char16_t kQrEmptyTextZh[] = u"输入数据为空!";
inline constexpr char16_t kQrEmptyTextEn[] = u"The input data is empty!";
inline constexpr char16_t kQrTextTooLongZh[] = u"输入数据过长!";
inline constexpr char16_t kQrTextTooLongEn[] = u"The input data is too long!";

// Reset, line feed and module size: 1B 40 0A 1D 28 6B 30 67 s.
std::optional<QrBlock> QrModuleSizeBlock(int moduleSize);
// 1D 28 6B 30 69 e.
QrBlock QrErrorCorrectionBlock(QrErrorCorrection level);
// 1D 28 6B 30 80 kL kH, the text bytes and a 00 byte, where k = n + 1.
std::optional<QrBlock> QrStoreDataBlock(std::string_view textBytes);
// 1D 28 6B 30 81, then a feed, and with cut a partial cut.
QrBlock QrPrintSymbolBlock(bool cut);

// The four blocks of one print, each sent on its own. Nothing when the text is empty or
// too long for the length field, or the module size is out of range.
std::optional<std::array<QrBlock, 4>> QrPrintBlocks(std::string_view textBytes, int moduleSize,
                                                    QrErrorCorrection level, bool cut);
