#pragma once

#include "imaging/core/PictureDecoding.h"

#include <string>

// The texts of a refused picture, in the language IsChinese picks.

// Why it was refused: "The picture is damaged or incomplete", the size for a picture that
// is too large, "file is not exist!" for a missing file.
std::u16string PictureProblemReason(const DecodeResult &result);
// The reason and ", nothing was sent!"; a missing file keeps its own text alone.
std::u16string PictureRefusalText(const DecodeResult &result);
