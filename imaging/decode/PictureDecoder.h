#pragma once

#include <string>

#include "imaging/core/OneBitImage.h"

// The picture as the conversion reads it, for every face of the program: any format Qt's
// image reader knows, palette entries resolved to their colours, transparency ignored.
// 0 x 0 when the file cannot be decoded. The path is UTF-8. Needs Qt's image readers but
// no window system, so the command-line program decodes exactly as the windows do.
DecodedPicture DecodePictureFile(const std::string &path);
