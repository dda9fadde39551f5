/*
 * Builds the byte blocks that make the printer draw a QR symbol by itself. QrPrintBlocks puts them
 * in sending order: initialise and module size, error correction, text, then print with feed and
 * optional cut. The blocks build on each other in the printer, so they have to arrive complete and
 * in this order. An invalid size or text yields no blocks at all, so nothing can be sent half-way.
 */
#include "config/qr/commands/QrPrintBlocks.h"

namespace {
constexpr uint8_t ESC = 0x1B;
constexpr uint8_t GS = 0x1D;
constexpr uint8_t LF = 0x0A;

// ESC @: initialise the printer.
constexpr std::array<uint8_t, 2> kInitialize = {ESC, 0x40};
// GS ( k 0: the vendor's QR function prefix; a function byte follows.
constexpr std::array<uint8_t, 4> kQrFunction = {GS, 0x28, 0x6B, 0x30};
constexpr uint8_t kFunctionModuleSize = 0x67;
constexpr uint8_t kFunctionErrorCorrection = 0x69;
constexpr uint8_t kFunctionStoreData = 0x80;
constexpr uint8_t kFunctionPrintSymbol = 0x81;
// The level bytes the printer expects for L, M, Q and H.
constexpr std::array<uint8_t, 4> kErrorCorrectionBytes = {0x48, 0x49, 0x50, 0x51};
// ESC J n: feed n dots after the symbol.
constexpr uint8_t kFeedDots = 0x4A;
constexpr uint8_t kFeedBeforeCut = 0xFA;
constexpr uint8_t kFeedAfterSymbol = 0xC8;
// GS V 1: partial cut.
constexpr std::array<uint8_t, 3> kPartialCut = {GS, 0x56, 0x01};

template <size_t N>
void Append(QrBlock &block, const std::array<uint8_t, N> &bytes) {
    block.insert(block.end(), bytes.begin(), bytes.end());
}

QrBlock QrFunction(uint8_t function) {
    QrBlock block;
    Append(block, kQrFunction);
    block.push_back(function);
    return block;
}
}  // namespace

// Low byte first: 300 (0x012C) becomes 2C 01.
void AppendLowHigh(QrBlock &block, uint16_t value) {
    block.push_back(static_cast<uint8_t>(value & 0xFF));
    block.push_back(static_cast<uint8_t>(value >> 8));
}

std::optional<QrBlock> QrModuleSizeBlock(int moduleSize) {
    if (moduleSize < kQrMinModuleSize || moduleSize > kQrMaxModuleSize) {
        return std::nullopt;
    }
    QrBlock block;
    // Initialising belongs in the first block; sent later it could undo settings made before it.
    // Size 4 gives 1B 40 0A 1D 28 6B 30 67 04.
    Append(block, kInitialize);
    block.push_back(LF);
    Append(block, kQrFunction);
    block.push_back(kFunctionModuleSize);
    block.push_back(static_cast<uint8_t>(moduleSize));
    return block;
}

QrBlock QrErrorCorrectionBlock(QrErrorCorrection level) {
    QrBlock block = QrFunction(kFunctionErrorCorrection);
    // at() throws for a value outside the four levels instead of reading past the table.
    block.push_back(kErrorCorrectionBytes.at(static_cast<size_t>(level)));
    return block;
}

std::optional<QrBlock> QrStoreDataBlock(std::string_view textBytes) {
    if (textBytes.empty() || textBytes.size() > kQrMaxTextBytes) {
        return std::nullopt;
    }
    QrBlock block = QrFunction(kFunctionStoreData);
    // The length includes the zero byte added below: "ABC" goes out as 04 00 41 42 43 00 after the
    // function byte. It has to fit 16 bits, so kQrMaxTextBytes may be at most 65534.
    AppendLowHigh(block, static_cast<uint16_t>(textBytes.size() + 1));
    block.insert(block.end(), textBytes.begin(), textBytes.end());
    block.push_back(0x00);
    return block;
}

QrBlock QrPrintSymbolBlock(bool cut) {
    QrBlock block = QrFunction(kFunctionPrintSymbol);
    block.push_back(ESC);
    block.push_back(kFeedDots);
    // The feed count completes the ESC J begun above, so each branch must add exactly one: 250
    // dots before a cut, 200 without.
    if (cut) {
        block.push_back(kFeedBeforeCut);
        Append(block, kPartialCut);
    } else {
        block.push_back(kFeedAfterSymbol);
    }
    return block;
}

std::optional<std::array<QrBlock, 4>> QrPrintBlocks(std::string_view textBytes, int moduleSize,
                                                    QrErrorCorrection level, bool cut) {
    auto size = QrModuleSizeBlock(moduleSize);
    auto data = QrStoreDataBlock(textBytes);
    // Both parts that can fail are checked before either is moved from.
    if (!size || !data) {
        return std::nullopt;
    }
    return std::array<QrBlock, 4>{std::move(*size), QrErrorCorrectionBlock(level), std::move(*data),
                                  QrPrintSymbolBlock(cut)};
}
