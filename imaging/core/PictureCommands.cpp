/*
 * Turns packed one-bit pictures into the printer's command blocks and runs the two jobs that take
 * several sends. A builder that carries a picture writes the command's opening bytes, appends the
 * picture's counts, and only then lets WithData copy the dots behind them; a count that does not
 * fit ends the build with nothing. The FS q builders need a picture packed in column bands, the GS
 * 8 L and GS v 0 builders one packed in rows; the layout field is not looked at, so the caller
 * must pass the right one.
 */
#include "imaging/core/PictureCommands.h"

#include "imaging/core/PictureProblems.h"
#include "imaging/core/PictureTexts.h"
#include "link/StatusText.h"

#include <limits>

namespace {
// FS q n: define NV bit images; FS p n m: print stored image n.
constexpr uint8_t kDefineNvImage = 0x71;  // 'q'
constexpr uint8_t kPrintNvImage = 0x70;   // 'p'
// GS 8 L and GS ( L: NV graphics with long and short parameter counts.
constexpr uint8_t kGraphicsLong = 0x38;   // '8'
constexpr uint8_t kGraphicsShort = 0x28;  // '('
constexpr uint8_t kGraphicsClass = 0x4C;  // 'L'
constexpr uint8_t kGraphicsM = 0x30;
constexpr uint8_t kFnDeleteAll = 65;
constexpr uint8_t kFnDeleteOne = 66;
constexpr uint8_t kFnDefineRaster = 67;
constexpr uint8_t kFnPrint = 69;
constexpr uint8_t kMonochrome = 0x30;
constexpr uint8_t kOneColour = 0x01;
constexpr uint8_t kColour1 = 0x31;
// GS v 0 m: print raster bit image.
constexpr uint8_t kRasterV = 0x76;  // 'v'
constexpr uint8_t kRaster0 = 0x30;
constexpr uint8_t kRasterNormal = 0x00;

constexpr uint8_t kInitialize = 0x40;  // ESC @
constexpr uint8_t kAlign = 0x61;       // ESC a
constexpr uint8_t kCentre = 0x01;
constexpr uint8_t kMotionUnit = 0x54;  // GS T, sent without its parameter byte
constexpr uint8_t kCut = 0x56;         // GS V
constexpr uint8_t kPartialCut = 0x01;

constexpr int kFeedLines = 6;
constexpr int kTrailingZeros = 3;
constexpr int kEraseImageBytes = 8;

// One send carries at most a 32-bit signed length.
constexpr uint64_t kMaxBlockLength = uint64_t(std::numeric_limits<int32_t>::max());

// The size fields first, so that nothing is copied for a picture that is refused.
std::optional<Block> WithData(Block header, const OneBitImage &image, size_t trailer) {
    // The sum is taken in 64 bits and may equal the limit: a logo's 7 header bytes and 3 trailing
    // zeros leave room for 2147483637 bytes of dots.
    if (uint64_t(header.size()) + image.data.size() + trailer > kMaxBlockLength) {
        return std::nullopt;
    }
    // Reserving the final length first keeps the two inserts from moving the block again.
    header.reserve(header.size() + image.data.size() + trailer);
    header.insert(header.end(), image.data.begin(), image.data.end());
    header.insert(header.end(), trailer, NUL);
    return header;
}

// xL xH yL yH of an FS q image: groups of 8 columns, then bands.
bool AppendLogoSize(Block &block, const OneBitImage &columnBands) {
    // A 20 x 17 picture has 24 columns and 3 bands, so both counts are 3. When the first count
    // does not fit, the second is not appended; the callers then drop the half-built block.
    return AppendLowHigh(block, columnBands.Columns() / 8) &&
           AppendLowHigh(block, columnBands.Bands());
}

// NV graphics take one factor for each direction, where FS p takes a single mode byte: DoubleWidth
// becomes 2 across and 1 down.
uint8_t MagnificationX(SizeMode mode) {
    return (mode == SizeMode::DoubleWidth || mode == SizeMode::DoubleBoth) ? 2 : 1;
}
uint8_t MagnificationY(SizeMode mode) {
    return (mode == SizeMode::DoubleHeight || mode == SizeMode::DoubleBoth) ? 2 : 1;
}

Block PrintPreamble() {
    return {ESC, kInitialize, ESC, kAlign, kCentre, GS, kMotionUnit};
}
}  // namespace

std::optional<Block> LogoDownloadBlock(const OneBitImage &columnBands) {
    Block block{FS, kDefineNvImage, 1};
    if (!AppendLogoSize(block, columnBands)) {
        return std::nullopt;
    }
    return WithData(std::move(block), columnBands, kTrailingZeros);
}

Block LogoPrintBlock(SizeMode mode, uint8_t image) {
    Block block = PrintPreamble();
    // The mode goes out as a digit character: DoubleBoth is 3, sent as 0x33. The closing ESC @
    // resets the printer, which also ends the centring set by the preamble.
    Append(block, {FS, kPrintNvImage, image, uint8_t(0x30 + int(mode)), ESC, kInitialize, NUL});
    return block;
}

Block LogoEraseBlock() {
    Block block{FS, kDefineNvImage, 1};
    // One group of 8 columns by one band is 8 bytes of dots, which kEraseImageBytes must match.
    // Counts of 1 fit their fields, so the results are not looked at.
    AppendLowHigh(block, 1);
    AppendLowHigh(block, 1);
    block.insert(block.end(), kEraseImageBytes, NUL);
    return block;
}

Block FeedAfterPrintBlock() {
    // Parentheses ask for six line feeds; braces would give the two bytes 6 and LF.
    Block block(kFeedLines, LF);
    block.push_back(NUL);
    return block;
}

Block CutAfterPrintBlock() {
    return {GS, kCut, kPartialCut, NUL, LF, LF, NUL};
}

bool PrintStoredImage(const Block &printBlock, bool cut,
                      const std::function<bool(const Block &block)> &send) {
    if (!send(printBlock)) {
        return false;
    }
    // The results of the feed and the cut are not looked at: the return value tells only whether
    // the print block went out.
    send(FeedAfterPrintBlock());
    if (cut) {
        send(CutAfterPrintBlock());
    }
    // Set last, because each send leaves its own outcome in the same status text.
    SetStatusText(Pick(kPrintSentChinese, kPrintSentEnglish));
    return true;
}

std::optional<Block> NvGraphicsDownloadBlock(const OneBitImage &rowRaster, int kc1, int kc2) {
    // Everything after the four count bytes: m fn a kc1 kc2 b xL xH yL yH c, then data.
    constexpr uint64_t kParametersAfterCount = 11;
    Block block{GS, kGraphicsLong, kGraphicsClass};
    // The count covers the parameters as well as the dots. A 384 x 100 picture has 48 * 100 = 4800
    // bytes, so 4811 is sent, low byte first: CB 12 00 00.
    if (!AppendLowHigh(block, kParametersAfterCount + rowRaster.data.size(), 4)) {
        return std::nullopt;
    }
    Append(block,
           {kGraphicsM, kFnDefineRaster, kMonochrome, uint8_t(kc1), uint8_t(kc2), kOneColour});
    // The width goes out in dots, raised to whole bytes to agree with the packed rows: 385 pixels
    // take 49 bytes and are announced as 392.
    if (!AppendLowHigh(block, rowRaster.BytesPerRow() * 8) ||
        !AppendLowHigh(block, rowRaster.Rows())) {
        return std::nullopt;
    }
    block.push_back(kColour1);
    return WithData(std::move(block), rowRaster, 0);
}

Block NvGraphicsPrintBlock(int kc1, int kc2, SizeMode mode) {
    Block block = PrintPreamble();
    Append(block, {GS, kGraphicsShort, kGraphicsClass});
    // The count is the number of bytes after it, here m, fn, two key code bytes and two factors;
    // it must change with the list below.
    AppendLowHigh(block, 6);
    Append(block, {kGraphicsM, kFnPrint, uint8_t(kc1), uint8_t(kc2), MagnificationX(mode),
                   MagnificationY(mode)});
    return block;
}

Block NvGraphicsDeleteBlock(int kc1, int kc2) {
    Block block{GS, kGraphicsShort, kGraphicsClass};
    AppendLowHigh(block, 4);
    Append(block, {kGraphicsM, kFnDeleteOne, uint8_t(kc1), uint8_t(kc2)});
    return block;
}

Block NvGraphicsDeleteAllBlock() {
    Block block{GS, kGraphicsShort, kGraphicsClass};
    AppendLowHigh(block, 5);
    Append(block, {kGraphicsM, kFnDeleteAll, 'C', 'L', 'R'});
    return block;
}

Block MultiLogoHeader(int imageCount) {
    // Only the low byte of the count is kept; DownloadMultiLogo passes 1 to 6.
    return {FS, kDefineNvImage, uint8_t(imageCount)};
}

std::optional<Block> MultiLogoImageBlock(const OneBitImage &columnBands) {
    Block block;
    if (!AppendLogoSize(block, columnBands)) {
        return std::nullopt;
    }
    return WithData(std::move(block), columnBands, 0);
}

std::optional<Block> RasterPrintBlock(const OneBitImage &rowRaster) {
    Block block{GS, kRasterV, kRaster0, kRasterNormal};
    // Here the width is counted in bytes, not dots: 384 pixels give 48.
    if (!AppendLowHigh(block, rowRaster.BytesPerRow()) || !AppendLowHigh(block, rowRaster.Rows())) {
        return std::nullopt;
    }
    return WithData(std::move(block), rowRaster, 0);
}

uint32_t RasterPrintWidth(int position) {
    if (position < 0 || position >= int(kRasterPrintWidths.size())) {
        return 0;
    }
    return kRasterPrintWidths[size_t(position)];
}

std::u16string TrimWhiteSpace(const std::u16string &text) {
    auto isSpace = [](char16_t c) {
        return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
    };
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isSpace(text[begin])) {
        ++begin;
    }
    // For text that is all white space the first loop has already brought begin to end, so this
    // one does not run and the result is empty.
    while (end > begin && isSpace(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

void DownloadMultiLogo(const std::array<std::u16string, kMultiLogoSlots> &slotTexts,
                       const MultiLogoIo &io) {
    // Keeps just the packed blocks, one bit a pixel; each decoded picture, at 32 bits a pixel, is
    // released before the next slot is read.
    std::vector<Block> images;
    for (const auto &text : slotTexts) {
        const std::u16string path = TrimWhiteSpace(text);
        if (path.empty()) {
            continue;
        }
        const DecodeResult decoded = io.decode(path);
        if (!decoded.ok()) {
            SetStatusText(PictureRefusalText(decoded));
            return;
        }
        auto block = MultiLogoImageBlock(PackColumnBands(decoded.picture));
        if (!block) {
            SetStatusText(Pick(kTooLargeChinese, kTooLargeEnglish));
            return;
        }
        images.push_back(std::move(*block));
    }
    if (images.empty()) {
        SetStatusText(Pick(kSelectPictureChinese, kSelectPictureEnglish));
        return;
    }
    // The count is that of the filled slots, not of all six. When this send or a later one fails,
    // the text that send left in the status stays.
    if (!io.send(MultiLogoHeader(int(images.size())))) {
        return;
    }
    for (const Block &image : images) {
        if (!io.send(image)) {
            return;
        }
        // The pause follows the last image too, so the success text appears only after it.
        io.wait(200);
    }
    SetStatusText(Pick(kDownloadDoneChinese, kDownloadDoneEnglish));
}
