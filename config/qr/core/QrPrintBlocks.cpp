/*
 * Builds the printer's QR command as four byte blocks. Each builder opens its function through
 * AppendQrFunction and then adds its own parameters. QrPrintBlocks runs the builders, gives up if
 * the module size or the text is refused, and returns the blocks in sending order. The order
 * matters because the first block also initialises the printer, which would undo settings sent
 * before it.
 */
#include "config/qr/core/QrPrintBlocks.h"

namespace {
// ESC @: initialise the printer.
constexpr uint8_t kInitialize = 0x40;
// GS ( k 0: the vendor's QR function prefix; a function byte follows.
constexpr uint8_t kQrOpen = 0x28;
constexpr uint8_t kQrK = 0x6B;
constexpr uint8_t kQrMarker = 0x30;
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
constexpr uint8_t kCut = 0x56;
constexpr uint8_t kPartialCut = 0x01;

void AppendQrFunction(QrBlock &block, uint8_t function) {
    Append(block, {GS, kQrOpen, kQrK, kQrMarker, function});
}
}  // namespace

std::optional<QrBlock> QrModuleSizeBlock(int moduleSize) {
    if (moduleSize < kQrMinModuleSize || moduleSize > kQrMaxModuleSize) {
        return std::nullopt;
    }
    QrBlock block = {ESC, kInitialize, LF};
    AppendQrFunction(block, kFunctionModuleSize);
    block.push_back(static_cast<uint8_t>(moduleSize));
    return block;
}

QrBlock QrErrorCorrectionBlock(QrErrorCorrection level) {
    QrBlock block;
    AppendQrFunction(block, kFunctionErrorCorrection);
    // at() throws std::out_of_range for a level cast from outside the enum. High has the value 3
    // and gives 0x51.
    block.push_back(kErrorCorrectionBytes.at(static_cast<size_t>(level)));
    return block;
}

std::optional<QrBlock> QrStoreDataBlock(std::string_view textBytes) {
    if (textBytes.empty() || textBytes.size() > kQrMaxTextBytes) {
        return std::nullopt;
    }
    QrBlock block;
    AppendQrFunction(block, kFunctionStoreData);
    // The count includes the closing NUL: 3 text bytes give k = 4, sent as 04 00. The limit of
    // 0xFFFE text bytes keeps k within 0xFFFF.
    const LowHighBytes length = LowHigh(static_cast<int64_t>(textBytes.size()) + 1);
    Append(block, {length.low, length.high});
    Append(block, textBytes);
    block.push_back(NUL);
    return block;
}

QrBlock QrPrintSymbolBlock(bool cut) {
    QrBlock block;
    AppendQrFunction(block, kFunctionPrintSymbol);
    if (cut) {
        // The paper feeds 250 dots before the cut, against 200 when there is none.
        Append(block, {ESC, kFeedDots, kFeedBeforeCut, GS, kCut, kPartialCut});
    } else {
        Append(block, {ESC, kFeedDots, kFeedAfterSymbol});
    }
    return block;
}

std::optional<std::array<QrBlock, 4>> QrPrintBlocks(std::string_view textBytes, int moduleSize,
                                                    QrErrorCorrection level, bool cut) {
    auto size = QrModuleSizeBlock(moduleSize);
    auto data = QrStoreDataBlock(textBytes);
    // Both results are checked before either is moved from, so one refused argument means no
    // blocks at all.
    if (!size || !data) {
        return std::nullopt;
    }
    return std::array<QrBlock, 4>{std::move(*size), QrErrorCorrectionBlock(level), std::move(*data),
                                  QrPrintSymbolBlock(cut)};
}
