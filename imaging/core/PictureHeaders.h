#pragma once

#include "imaging/core/PictureSize.h"

#include <optional>
#include <string_view>

// What the core reads of the formats that the window layer's image library decodes: the
// size in the header, taken before anything is decoded, and whether the file holds the
// whole picture (a reader that makes up the missing part does not say so itself).

enum class PictureFormat { Bmp, Png, Jpeg, Gif, Other };
PictureFormat IdentifyPictureFormat(std::string_view bytes);

// The size of the image header (IHDR), and whether the chunks run on, each within the
// file, to the end chunk (IEND). A chunk that claims more bytes than the file has would
// have the image library set aside as many before it finds the file short.
std::optional<PictureSize> PngHeaderSize(std::string_view bytes);
bool PngIsComplete(std::string_view bytes);

// The size of the first frame header, and whether the marker segments and the
// compressed data run on to the end-of-image marker.
std::optional<PictureSize> JpegHeaderSize(std::string_view bytes);
bool JpegIsComplete(std::string_view bytes);

// The logical screen, and whether the first image's data is there to its end.
std::optional<PictureSize> GifHeaderSize(std::string_view bytes);
bool GifIsComplete(std::string_view bytes);
