#pragma once

#include <cstdint>

// The program's pictures are compiled in as their pixels, so that showing one decodes
// nothing: this header, then the rows of a QImage of that format, each width × 4 bytes.
struct PicturePixelsHeader {
    uint32_t width;
    uint32_t height;
    uint32_t format;  // a QImage::Format of 4 bytes a pixel
};
