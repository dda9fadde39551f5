/*
 * Writes a QR symbol as a complete BMP file in memory: file header, info header, two palette
 * entries, then the pixel rows. Sizes are worked out first because the headers state them. Every
 * number goes through Put16 or Put32, which store the low byte first as BMP requires.
 */
#include "config/qr/core/QrBitmap.h"

#include "config/qr/core/QrPrintBlocks.h"

namespace {
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kPaletteSize = 2 * 4;
// 14 + 40 + 8 = 62, where the pixel rows begin.
constexpr uint32_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize + kPaletteSize;
// 96 dots per inch.
constexpr uint32_t kPixelsPerMetre = 3780;

void Put16(std::vector<uint8_t> &out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t> &out, uint32_t value) {
    Put16(out, static_cast<uint16_t>(value));
    Put16(out, static_cast<uint16_t>(value >> 16));
}
}  // namespace

std::vector<uint8_t> QrBitmapFile(const QrMatrix &matrix, int scale) {
    // The size check also keeps the index into matrix.dark below within range.
    if (matrix.width <= 0 || scale < kQrMinModuleSize || scale > kQrMaxModuleSize ||
        matrix.dark.size() != static_cast<size_t>(matrix.width) * matrix.width) {
        return {};
    }
    const int modules = matrix.width + 2 * kQrQuietZoneModules;
    const uint32_t pixels = static_cast<uint32_t>(modules * scale);
    // BMP rows are padded to whole groups of four bytes. Width 21 at scale 2 gives 29 modules and
    // 58 pixels, so the stride is 89 / 32 * 4 = 8 bytes and the image 464.
    const uint32_t stride = (pixels + 31) / 32 * 4;
    const uint32_t imageSize = stride * pixels;

    std::vector<uint8_t> file;
    file.reserve(kPixelOffset + imageSize);
    file.push_back('B');
    file.push_back('M');
    Put32(file, kPixelOffset + imageSize);
    Put32(file, 0);
    Put32(file, kPixelOffset);

    Put32(file, kInfoHeaderSize);
    Put32(file, pixels);  // width
    Put32(file, pixels);  // positive height: rows stored bottom-up
    Put16(file, 1);       // planes
    Put16(file, 1);       // bits per pixel
    Put32(file, 0);       // no compression
    Put32(file, imageSize);
    Put32(file, kPixelsPerMetre);
    Put32(file, kPixelsPerMetre);
    Put32(file, 2);  // colours used
    Put32(file, 2);  // colours important

    Put32(file, 0x00000000);  // black
    Put32(file, 0x00FFFFFF);  // white

    // Runs from pixels - 1 down to 0, the bottom row first; the test comes before the decrement,
    // so the unsigned counter ends the loop properly.
    for (uint32_t row = pixels; row-- > 0;) {
        // Signed on purpose: in the quiet zone above the symbol this is negative, as in 0 / 2 - 4
        // = -4.
        const int moduleRow = static_cast<int>(row) / scale - kQrQuietZoneModules;
        std::vector<uint8_t> line(stride, 0);
        for (uint32_t column = 0; column < pixels; ++column) {
            const int moduleColumn = static_cast<int>(column) / scale - kQrQuietZoneModules;
            const bool inSymbol = moduleRow >= 0 && moduleRow < matrix.width && moduleColumn >= 0 &&
                                  moduleColumn < matrix.width;
            const bool dark =
                inSymbol && matrix.dark[static_cast<size_t>(moduleRow) * matrix.width +
                                        static_cast<size_t>(moduleColumn)];
            if (!dark) {
                // Bits start as 0, black, so only light pixels are set. The leftmost pixel is the
                // highest bit: column 10 sets 0x20 in byte 1.
                line[column / 8] |= static_cast<uint8_t>(0x80 >> (column % 8));
            }
        }
        file.insert(file.end(), line.begin(), line.end());
    }
    return file;
}
