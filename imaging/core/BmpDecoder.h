#pragma once

#include "imaging/core/OneBitImage.h"
#include "imaging/core/PictureSize.h"

#include <optional>
#include <string_view>

// Windows bitmap files, read without trusting them: the info headers of 12, 40, 52, 56,
// 108 and 124 bytes; 1, 4, 8, 16, 24 and 32 bits per pixel; uncompressed, run-length
// (RLE8, RLE4) and bit-field pixels; bottom-up and top-down rows.

// The size the header gives; nothing when there is no readable header.
std::optional<PictureSize> BmpHeaderSize(std::string_view bytes);

// Every pixel of the picture. Nothing when the file is damaged or incomplete: rows cut
// short, a palette index past the palette, a run-length stream that ends early, skips
// pixels or runs past a row, or a kind of bitmap this reader does not know. A picture of
// more than kMaxPicturePixels is never decoded.
std::optional<DecodedPicture> DecodeBmp(std::string_view bytes);
