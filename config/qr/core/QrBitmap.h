#pragma once

#include <cstdint>
#include <vector>

// The modules of a QR symbol, row by row from the top; true is a dark module.
struct QrMatrix {
    int width = 0;
    std::vector<bool> dark;
};

inline constexpr int kQrQuietZoneModules = 4;

// A standard one-bit BMP file of the symbol: scale pixels per module, a light quiet zone
// of four modules on every side, palette entry 0 black and 1 white. Empty when the matrix
// is empty or inconsistent or the scale is outside 1 to 16.
std::vector<uint8_t> QrBitmapFile(const QrMatrix &matrix, int scale);
