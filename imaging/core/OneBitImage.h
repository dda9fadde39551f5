#pragma once

#include "imaging/core/DecodedPicture.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The packed colour R + 256 G + 65536 B is compared, not a brightness: blue decides
// first, then green, then red.
inline constexpr uint32_t DarkThreshold = 8000000;

constexpr bool IsDarkPixel(uint8_t r, uint8_t g, uint8_t b) {
    return uint32_t(r) + 256u * g + 65536u * b < DarkThreshold;
}

// The printer's dots: a set bit is a printed dot, the most significant bit comes first
// (leftmost in RowRaster, topmost in ColumnBands).
enum class Layout { RowRaster, ColumnBands };

struct OneBitImage {
    Layout layout = Layout::RowRaster;
    uint32_t width = 0;   // picture width in pixels, as decoded
    uint32_t height = 0;  // picture height in pixels
    std::vector<uint8_t> data;

    // RowRaster: ceil(width / 8) bytes per row, one row per pixel row.
    uint64_t BytesPerRow() const { return (uint64_t(width) + 7) / 8; }
    uint64_t Rows() const { return height; }
    // ColumnBands: width raised to whole groups of 8 columns, 8 pixel rows per band.
    uint64_t Columns() const { return BytesPerRow() * 8; }
    uint64_t Bands() const { return (uint64_t(height) + 7) / 8; }
};

// The instruction sets the packing is compiled for. Every one gives the same bytes; the
// fastest the processor runs is taken unless one is named.
enum class PackingKernel { Baseline, Avx2 };
bool PackingKernelRuns(PackingKernel kernel);
PackingKernel FastestPackingKernel();

// A kernel the processor does not run is replaced by the baseline.
OneBitImage PackRowRaster(const DecodedPicture &picture,
                          PackingKernel kernel = FastestPackingKernel());
OneBitImage PackColumnBands(const DecodedPicture &picture,
                            PackingKernel kernel = FastestPackingKernel());

// The size figure of the information line: width * (height / 8 + 1), one band more
// than needed when the height is a multiple of 8. It is shown, never checked.
uint64_t PreviewSizeFigure(uint32_t width, uint32_t height);
