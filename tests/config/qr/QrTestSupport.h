#pragma once

#include "config/qr/core/QrBitmap.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

// Bytes written as hex pairs separated by blanks, as the printer commands are written.
inline std::vector<uint8_t> HexBytes(const std::string &hex) {
    std::vector<uint8_t> bytes;
    std::istringstream in(hex);
    std::string pair;
    while (in >> pair) {
        bytes.push_back(static_cast<uint8_t>(std::stoul(pair, nullptr, 16)));
    }
    return bytes;
}

// The pixels of a one-bit bottom-up BMP whose palette entry 0 is black, read on their
// own (not with the encoder's code), as a matrix with one cell per pixel, true dark.
inline QrMatrix ReadMonochromeBmp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), {});
    auto at32 = [&](size_t i) {
        return static_cast<uint32_t>(
            static_cast<uint8_t>(file[i]) | static_cast<uint8_t>(file[i + 1]) << 8 |
            static_cast<uint8_t>(file[i + 2]) << 16 | static_cast<uint8_t>(file[i + 3]) << 24);
    };
    if (file.size() < 62 || file[0] != 'B' || file[1] != 'M' || file[28] != 1 ||
        at32(18) != at32(22)) {
        return {};
    }
    const uint32_t side = at32(18);
    const uint32_t stride = (side + 31) / 32 * 4;
    const uint32_t offset = at32(10);
    if (file.size() < offset + stride * side) {
        return {};
    }
    QrMatrix pixels{static_cast<int>(side), std::vector<bool>(size_t{side} * side)};
    for (uint32_t top = 0; top < side; ++top) {
        const size_t row = offset + static_cast<size_t>(side - 1 - top) * stride;
        for (uint32_t x = 0; x < side; ++x) {
            const bool index1 = (static_cast<uint8_t>(file[row + x / 8]) >> (7 - x % 8)) & 1;
            pixels.dark[top * side + x] = !index1;
        }
    }
    return pixels;
}

// The bytes zbarimg reads from the QR code of a picture file, as they are stored in the
// symbol (no guessing of their character set); empty when it finds no code.
inline std::string DecodeWithZbar(const std::string &picture);

// zbar needs more than one pixel per module: a bitmap with one is enlarged, each pixel
// becoming a square of four, before zbar reads it.
inline std::string DecodeEnlargedWithZbar(const std::string &bitmap) {
    const std::vector<uint8_t> enlarged = QrBitmapFile(ReadMonochromeBmp(bitmap), 4);
    if (enlarged.empty()) {
        return {};
    }
    const std::string copy = bitmap + ".enlarged.bmp";
    std::ofstream(copy, std::ios::binary)
        .write(reinterpret_cast<const char *>(enlarged.data()),
               static_cast<std::streamsize>(enlarged.size()));
    return DecodeWithZbar(copy);
}

inline std::string DecodeWithZbar(const std::string &picture) {
    const std::string command = std::string(KORVEX_ZBARIMG) +
                                " --quiet --raw -Sbinary -Sdisable -Sqrcode.enable '" + picture +
                                "' 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {};
    }
    std::string out;
    char buffer[4096];
    size_t count = 0;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, count);
    }
    pclose(pipe);
    return out;
}
