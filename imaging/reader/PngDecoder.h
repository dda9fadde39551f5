#pragma once

#include "imaging/core/DecodedPicture.h"

#include <optional>
#include <string_view>

// PNG files decoded without the image library, for speed, when they are plainly well
// formed: the header first, every chunk whole with its checksum, no critical chunk but
// the header, the palette, the image data and the end, the image data one zlib stream
// with its checksum that fills the picture exactly, every row's filter known and every
// palette index in the palette. Every form is taken (grey, colour, palette, with alpha,
// 1 to 16 bits, interlaced) except grey and colour pictures with a transparent colour
// (tRNS), and the pixels come out as the image library gives them: 16-bit samples
// rounded to 8 bits, grey spread to three channels, palette entries resolved, alpha as
// the file has it. The image data is inflated on a thread of its own while the caller's
// thread undoes the rows' filters and converts them.
//
// Nothing for any other file, damaged or not: the image library reads it then, and
// refuses it when it is damaged, so a file gives the same picture, or the same refusal,
// either way. A picture of more than kMaxPicturePixels is never decoded.
std::optional<DecodedPicture> DecodeWellFormedPng(std::string_view bytes);
