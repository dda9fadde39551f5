#pragma once

#include "imaging/core/OneBitImage.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

// Bitmap files written byte by byte, without the program's reader or Qt's writer, so that
// the tests can hand the reader any header, palette and pixel data, true or false.

struct BmpFields {
    int32_t width = 1;
    int32_t height = 1;  // negative: rows from the top
    uint16_t bits = 24;
    uint32_t compression = 0;
    uint32_t infoSize = 40;
    std::vector<uint32_t> palette;        // 0xRRGGBB
    std::vector<uint32_t> masks;          // written after a 40-byte header, or into a larger one
    std::string pixels;                   // as stored in the file
    std::optional<uint32_t> pixelOffset;  // default: right after the palette
    std::optional<uint32_t> usedColours;  // biClrUsed; by default the palette's size
};

inline void PutLittleEndian(std::string &bytes, size_t at, uint64_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes[at + size_t(i)] = char((value >> (8 * i)) & 0xFF);
    }
}

inline std::string BmpFile(const BmpFields &bmp) {
    const bool core = bmp.infoSize == 12;
    const size_t masksAfterHeader = bmp.infoSize == 40 ? bmp.masks.size() * 4 : 0;
    const size_t entrySize = core ? 3 : 4;
    const size_t paletteAt = 14 + bmp.infoSize + masksAfterHeader;
    const size_t pixelsAt =
        bmp.pixelOffset.value_or(uint32_t(paletteAt + bmp.palette.size() * entrySize));
    std::string file(std::max(pixelsAt, paletteAt + bmp.palette.size() * entrySize), '\0');
    file[0] = 'B';
    file[1] = 'M';
    PutLittleEndian(file, 10, pixelsAt, 4);
    PutLittleEndian(file, 14, bmp.infoSize, 4);
    if (core) {
        PutLittleEndian(file, 18, uint16_t(bmp.width), 2);
        PutLittleEndian(file, 20, uint16_t(bmp.height), 2);
        PutLittleEndian(file, 22, 1, 2);
        PutLittleEndian(file, 24, bmp.bits, 2);
    } else {
        PutLittleEndian(file, 18, uint32_t(bmp.width), 4);
        PutLittleEndian(file, 22, uint32_t(bmp.height), 4);
        PutLittleEndian(file, 26, 1, 2);
        PutLittleEndian(file, 28, bmp.bits, 2);
        PutLittleEndian(file, 30, bmp.compression, 4);
        PutLittleEndian(file, 34, bmp.pixels.size(), 4);
        PutLittleEndian(file, 46, bmp.usedColours.value_or(uint32_t(bmp.palette.size())), 4);
        for (size_t i = 0; i < bmp.masks.size(); ++i) {
            PutLittleEndian(file, 54 + 4 * i, bmp.masks[i], 4);
        }
    }
    for (size_t i = 0; i < bmp.palette.size(); ++i) {
        const uint32_t colour = bmp.palette[i];
        const size_t at = paletteAt + i * entrySize;
        file[at] = char(colour & 0xFF);
        file[at + 1] = char((colour >> 8) & 0xFF);
        file[at + 2] = char((colour >> 16) & 0xFF);
    }
    file += bmp.pixels;
    PutLittleEndian(file, 2, file.size(), 4);
    return file;
}

// Rows of one bit per pixel, bottom row first, each padded to four bytes; dark(x, y) with
// y from the top sets index 0 (the first palette colour).
template <typename Dark>
std::string OneBitRows(uint32_t width, uint32_t height, Dark dark) {
    const size_t stride = (size_t{width} + 31) / 32 * 4;
    std::string rows(stride * height, '\0');
    for (uint32_t row = 0; row < height; ++row) {
        const uint32_t y = height - 1 - row;
        for (uint32_t x = 0; x < width; ++x) {
            if (!dark(x, y)) {
                char &byte = rows[row * stride + x / 8];
                byte = static_cast<char>(byte | (0x80 >> (x % 8)));
            }
        }
    }
    return rows;
}

// A one-bit bitmap with black as colour 0 and white as colour 1.
inline std::string OneBitBmp(const DecodedPicture &picture) {
    BmpFields bmp;
    bmp.width = int32_t(picture.width);
    bmp.height = int32_t(picture.height);
    bmp.bits = 1;
    bmp.palette = {0x000000, 0xFFFFFF};
    bmp.pixels = OneBitRows(picture.width, picture.height, [&](uint32_t x, uint32_t y) {
        const Rgb &c = picture.At(x, y);
        return IsDarkPixel(c.r, c.g, c.b);
    });
    return BmpFile(bmp);
}

// An eight-bit run-length bitmap that writes every pixel white in runs of 255: a valid
// picture of any size in a small file.
inline std::string WhiteRunLengthBmp(uint32_t width, uint32_t height) {
    BmpFields bmp;
    bmp.width = int32_t(width);
    bmp.height = int32_t(height);
    bmp.bits = 8;
    bmp.compression = 1;
    bmp.palette = {0x000000, 0xFFFFFF};
    std::string row;
    for (uint32_t left = width; left > 0;) {
        const uint32_t run = left < 255 ? left : 255;
        row += char(run);
        row += char(1);
        left -= run;
    }
    row += std::string("\0\0", 2);  // end of line
    bmp.pixels.reserve(row.size() * height + 2);
    for (uint32_t y = 0; y < height; ++y) {
        bmp.pixels += row;
    }
    bmp.pixels += std::string("\0\1", 2);  // end of picture
    return BmpFile(bmp);
}

inline void WriteBytes(const std::string &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
}
