#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "imaging/core/OneBitImage.h"
#include "imaging/core/PictureDecoding.h"
#include "link/CommandBytes.h"

// The printer commands of the picture windows. Builders that carry picture data return
// nothing when the picture's counts do not fit the command's own size fields (or the
// block would be longer than one send can carry): such a block would be misread by the
// printer, so it is never built.

// Magnification of a stored-image print: radios 1004, 1005, 1006, 1039.
enum class SizeMode : int { Normal = 0, DoubleWidth = 1, DoubleHeight = 2, DoubleBoth = 3 };

// FS q and FS p: the logo window, which prints stored image 1.
std::optional<Block> LogoDownloadBlock(const OneBitImage &columnBands);
Block LogoPrintBlock(SizeMode mode, uint8_t image = 1);
// FS q defining one blank 8 x 8 image, which replaces every stored logo.
Block LogoEraseBlock();

// Sent after a stored-image print: six line feeds; then, when cutting, the cut.
Block FeedAfterPrintBlock();
Block CutAfterPrintBlock();

// A stored image's print: the print block, then, only when it went out, the line feeds
// and (when cutting) the cut; a sent print block leaves the success text in StatusText.
// send hands one block to the printer and leaves its outcome in StatusText.
bool PrintStoredImage(const Block &printBlock, bool cut,
                      const std::function<bool(const Block &block)> &send);

// GS 8 L and GS ( L: NV graphics by key code. Key codes go in as their low byte.
inline constexpr int kMinKeyCode = 32;
inline constexpr int kMaxKeyCode = 126;
constexpr bool IsKeyCodeAccepted(int kc1) {
    return kc1 >= kMinKeyCode && kc1 <= kMaxKeyCode;
}
std::optional<Block> NvGraphicsDownloadBlock(const OneBitImage &rowRaster, int kc1, int kc2);
Block NvGraphicsPrintBlock(int kc1, int kc2, SizeMode mode);
Block NvGraphicsDeleteBlock(int kc1, int kc2);
Block NvGraphicsDeleteAllBlock();

// FS q carrying several images: the header with the image count, then one block per
// image (no zero bytes after the data).
inline constexpr int kMultiLogoSlots = 6;
Block MultiLogoHeader(int imageCount);
std::optional<Block> MultiLogoImageBlock(const OneBitImage &columnBands);

// GS v 0: the whole picture in one raster block, normal size.
std::optional<Block> RasterPrintBlock(const OneBitImage &rowRaster);

// Print widths of the raster window's list, by position; 0 for a position not in it.
inline constexpr std::array<uint32_t, 4> kRasterPrintWidths = {384, 512, 576, 640};
inline constexpr std::u16string_view kRasterPrintWidthLines[] = {
    u"58(48mm/384dot)", u"80(64mm/512dot)", u"80(72mm/576dot)", u"80(80mm/640dot)"};
uint32_t RasterPrintWidth(int position);

// The multiple logo download: slots whose text is empty after trimming are left out.
// Every used slot's picture is decoded and packed before the first byte goes out, so a
// missing, damaged or oversized picture stops the download with nothing sent: a count
// announced without all its images would make the printer take the next commands for
// picture data. Then the count goes out, and each picture; a failed send stops there.
// Leaves the outcome in StatusText.
struct MultiLogoIo {
    std::function<DecodeResult(const std::u16string &path)> decode;
    // Hands one block to the printer and leaves the outcome in StatusText.
    std::function<bool(const Block &block)> send;
    std::function<void(int milliseconds)> wait;
};
void DownloadMultiLogo(const std::array<std::u16string, kMultiLogoSlots> &slotTexts,
                       const MultiLogoIo &io);

std::u16string TrimWhiteSpace(const std::u16string &text);
