#include "imaging/core/OneBitImage.h"

DecodedPicture::DecodedPicture(uint32_t width, uint32_t height)
    : width(width), height(height), pixels(size_t(width) * height, Rgb{255, 255, 255}) {}

namespace {
bool IsDark(const Rgb &pixel) {
    return IsDarkPixel(pixel.r, pixel.g, pixel.b);
}
}  // namespace

OneBitImage PackRowRaster(const DecodedPicture &picture) {
    OneBitImage image;
    image.layout = Layout::RowRaster;
    image.width = picture.width;
    image.height = picture.height;
    const size_t bytesPerRow = image.BytesPerRow();
    image.data.assign(bytesPerRow * image.Rows(), 0);
    for (uint32_t y = 0; y < picture.height; ++y) {
        const Rgb *row = &picture.pixels[size_t(y) * picture.width];
        uint8_t *out = &image.data[size_t(y) * bytesPerRow];
        for (uint32_t x = 0; x < picture.width; ++x) {
            if (IsDark(row[x])) {
                out[x / 8] |= uint8_t(0x80u >> (x % 8));
            }
        }
    }
    return image;
}

OneBitImage PackColumnBands(const DecodedPicture &picture) {
    OneBitImage image;
    image.layout = Layout::ColumnBands;
    image.width = picture.width;
    image.height = picture.height;
    const size_t bands = image.Bands();
    // Columns past the picture width stay zero, so the data holds whole groups of 8.
    image.data.assign(size_t(image.Columns()) * bands, 0);
    for (uint32_t y = 0; y < picture.height; ++y) {
        const Rgb *row = &picture.pixels[size_t(y) * picture.width];
        const size_t band = y / 8;
        const uint8_t bit = uint8_t(0x80u >> (y % 8));
        for (uint32_t x = 0; x < picture.width; ++x) {
            if (IsDark(row[x])) {
                image.data[size_t(x) * bands + band] |= bit;
            }
        }
    }
    return image;
}

uint64_t PreviewSizeFigure(uint32_t width, uint32_t height) {
    return uint64_t(width) * (height / 8 + 1);
}
