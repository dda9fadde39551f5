#include "imaging/core/OneBitImage.h"

#include <algorithm>
#include <cstring>

namespace {

// R + 256 G + 65536 B is below 8000000 = 31250 * 256 exactly when 256 B + G (the sum
// divided by 256, rounded down) is below 31250, since R < 256: red never decides. The
// 16-bit form lets the vectoriser test eight or sixteen pixels in one register.
static_assert(DarkThreshold % 256 == 0 && DarkThreshold / 256 <= UINT16_MAX);
constexpr uint16_t kDarkBlueGreenLimit = uint16_t(DarkThreshold / 256);

inline uint8_t DarkFlag(const Rgb &pixel) {
    return uint8_t(uint16_t(pixel.b << 8 | pixel.g) < kDarkBlueGreenLimit);
}

// Eight flags of 0 or 1, the first pixel's in the lowest byte, as one byte with the first
// pixel in the most significant bit: the multiplication moves flag i to bit 63 - i.
inline uint8_t FlagsToByte(const uint8_t *flags) {
    uint64_t eight;
    std::memcpy(&eight, flags, sizeof eight);
    return uint8_t((eight * 0x8040201008040201u) >> 56);
}

// Groups of eight pixels a piece, so that the flags stay in the first level of the cache.
constexpr size_t kGroupsAPiece = 256;

// groups * 8 pixels into groups bytes, stride bytes apart. Written once and compiled once
// for each instruction set below: the vectoriser tests four pixels at a time with the
// baseline's registers and eight with AVX2's.
[[gnu::always_inline]] inline void PackWholeGroupsLoop(const Rgb *pixels, size_t groups,
                                                       uint8_t *out, size_t stride) {
    uint8_t flags[kGroupsAPiece * 8];
    for (size_t done = 0; done < groups; done += kGroupsAPiece) {
        const size_t piece = std::min(kGroupsAPiece, groups - done);
        const Rgb *from = pixels + done * 8;
        for (size_t i = 0; i < piece * 8; ++i) {
            flags[i] = DarkFlag(from[i]);
        }
        for (size_t i = 0; i < piece; ++i) {
            out[(done + i) * stride] = FlagsToByte(flags + i * 8);
        }
    }
}

using PackGroups = void (*)(const Rgb *pixels, size_t groups, uint8_t *out, size_t stride);

void PackWholeGroupsBaseline(const Rgb *pixels, size_t groups, uint8_t *out, size_t stride) {
    PackWholeGroupsLoop(pixels, groups, out, stride);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void PackWholeGroupsAvx2(const Rgb *pixels, size_t groups, uint8_t *out,
                                                 size_t stride) {
    PackWholeGroupsLoop(pixels, groups, out, stride);
}
#endif

PackGroups GroupPacker([[maybe_unused]] PackingKernel kernel) {
#if defined(__x86_64__)
    if (kernel == PackingKernel::Avx2 && PackingKernelRuns(PackingKernel::Avx2)) {
        return PackWholeGroupsAvx2;
    }
#endif
    return PackWholeGroupsBaseline;
}

// count pixels of a row, in the order they lie, one bit each; the bytes stride apart.
void PackPixels(PackGroups packGroups, const Rgb *pixels, size_t count, uint8_t *out,
                size_t stride = 1) {
    const size_t groups = count / 8;
    packGroups(pixels, groups, out, stride);
    if (const size_t rest = count % 8; rest > 0) {
        uint8_t flags[8] = {};
        for (size_t i = 0; i < rest; ++i) {
            flags[i] = DarkFlag(pixels[groups * 8 + i]);
        }
        out[groups * stride] = FlagsToByte(flags);
    }
}

// Rows of an 8 x 8 block of dots, the top row in the most significant byte and each row's
// leftmost dot in its most significant bit, turned into its columns in the same form.
inline uint64_t TransposeEightByEight(uint64_t x) {
    uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAu;
    x ^= t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCu;
    x ^= t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0u;
    x ^= t ^ (t << 28);
    return x;
}

// Eight rows of eight bytes turned into their columns: byte j of row k moves to byte k of
// row j, by swapping quarters, then eighths, then bytes, between rows.
inline void SwapBytes(uint64_t &a, uint64_t &b, int shift, uint64_t mask) {
    const uint64_t t = ((a >> shift) ^ b) & mask;
    b ^= t;
    a ^= t << shift;
}
inline void TransposeBytes(uint64_t (&rows)[8]) {
    for (int i : {0, 1, 2, 3}) {
        SwapBytes(rows[i], rows[i + 4], 32, 0x00000000FFFFFFFFu);
    }
    for (int i : {0, 1, 4, 5}) {
        SwapBytes(rows[i], rows[i + 2], 16, 0x0000FFFF0000FFFFu);
    }
    for (int i : {0, 2, 4, 6}) {
        SwapBytes(rows[i], rows[i + 1], 8, 0x00FF00FF00FF00FFu);
    }
}

}  // namespace

OneBitImage PackRowRaster(const DecodedPicture &picture, PackingKernel kernel) {
    const PackGroups packGroups = GroupPacker(kernel);
    OneBitImage image;
    image.layout = Layout::RowRaster;
    image.width = picture.width;
    image.height = picture.height;
    const size_t bytesPerRow = image.BytesPerRow();
    image.data.resize(bytesPerRow * image.Rows());
    for (uint32_t y = 0; y < picture.height; ++y) {
        PackPixels(packGroups, picture.Row(y), picture.width, &image.data[size_t(y) * bytesPerRow]);
    }
    return image;
}

OneBitImage PackColumnBands(const DecodedPicture &picture, PackingKernel kernel) {
    const PackGroups packGroups = GroupPacker(kernel);
    OneBitImage image;
    image.layout = Layout::ColumnBands;
    image.width = picture.width;
    image.height = picture.height;
    const size_t bands = image.Bands();
    const size_t groups = image.BytesPerRow();
    // Columns past the picture width and rows past its height stay zero, so the data
    // holds whole groups of 8.
    image.data.resize(size_t(image.Columns()) * bands);
    // Eight bands (64 rows) at a time, a piece of columns at a time: each row is packed
    // as a raster row, the eight row bytes of a group of columns side by side; each such
    // 8 x 8 block of dots is turned on its side into eight column bytes, and a column's
    // bytes of the eight bands, which lie side by side in the data, are stored at once.
    constexpr size_t kBandsAtOnce = 8;
    uint8_t blocks[kBandsAtOnce][kGroupsAPiece][8];
    for (size_t firstBand = 0; firstBand < bands; firstBand += kBandsAtOnce) {
        const size_t bandCount = std::min(kBandsAtOnce, bands - firstBand);
        for (size_t done = 0; done < groups; done += kGroupsAPiece) {
            const size_t piece = std::min(kGroupsAPiece, groups - done);
            const size_t firstColumn = done * 8;
            const size_t columns = std::min<size_t>(piece * 8, picture.width - firstColumn);
            for (size_t k = 0; k < bandCount; ++k) {
                for (uint32_t r = 0; r < 8; ++r) {
                    const size_t y = (firstBand + k) * 8 + r;
                    if (y < picture.height) {
                        PackPixels(packGroups, picture.Row(uint32_t(y)) + firstColumn, columns,
                                   &blocks[k][0][r], 8);
                    } else {
                        for (size_t g = 0; g < piece; ++g) {
                            blocks[k][g][r] = 0;
                        }
                    }
                }
            }
            for (size_t g = 0; g < piece; ++g) {
                // Row k: the 8 x 8 block of band k on its side, column c in byte 7 - c.
                uint64_t rows[kBandsAtOnce] = {};
                for (size_t k = 0; k < bandCount; ++k) {
                    uint64_t block;
                    std::memcpy(&block, blocks[k][g], sizeof block);
                    // The top row into the most significant byte, then on its side.
                    rows[k] = TransposeEightByEight(__builtin_bswap64(block));
                }
                // Now row 7 - c holds column c's bytes of the eight bands, band k in byte k.
                TransposeBytes(rows);
                uint8_t *column = &image.data[(firstColumn + g * 8) * bands + firstBand];
                for (int c = 0; c < 8; ++c) {
                    // A constant length is a single store, not a call.
                    if (bandCount == kBandsAtOnce) {
                        std::memcpy(column + size_t(c) * bands, &rows[7 - c], kBandsAtOnce);
                    } else {
                        std::memcpy(column + size_t(c) * bands, &rows[7 - c], bandCount);
                    }
                }
            }
        }
    }
    return image;
}

bool PackingKernelRuns(PackingKernel kernel) {
    switch (kernel) {
        case PackingKernel::Baseline:
            return true;
        case PackingKernel::Avx2:
#if defined(__x86_64__)
            return __builtin_cpu_supports("avx2");
#else
            return false;
#endif
    }
    return false;
}

PackingKernel FastestPackingKernel() {
    static const PackingKernel fastest =
        PackingKernelRuns(PackingKernel::Avx2) ? PackingKernel::Avx2 : PackingKernel::Baseline;
    return fastest;
}

uint64_t PreviewSizeFigure(uint32_t width, uint32_t height) {
    return uint64_t(width) * (height / 8 + 1);
}
