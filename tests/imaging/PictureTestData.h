#pragma once

#include "imaging/core/OneBitImage.h"
#include "link/CommandBytes.h"

#include <cstdint>
#include <sstream>
#include <string>

// Expected bytes and pictures of the picture tests, without Qt.

inline Block Hex(const std::string &text) {
    std::istringstream in(text);
    Block bytes;
    unsigned value = 0;
    while (in >> std::hex >> value) {
        bytes.push_back(uint8_t(value));
    }
    return bytes;
}

inline Block Concat(const Block &a, const Block &b, const Block &c = {}) {
    Block all = a;
    all.insert(all.end(), b.begin(), b.end());
    all.insert(all.end(), c.begin(), c.end());
    return all;
}

// Dots in every byte position somewhere, in both layouts, so that the data of a block
// cannot be confused with zeros.
inline DecodedPicture Pattern(uint32_t width, uint32_t height) {
    DecodedPicture picture(width, height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            if ((x + 2 * y) % 3 == 0) {
                picture.Set(x, y, Rgb{0, 0, 0});
            }
        }
    }
    return picture;
}
