#pragma once

// The control ids of the logo window, its controls' object names, beside those of the
// shared picture-window layout.
#include "imaging/PictureWindowLayoutIds.h"

inline constexpr int kShowPathCheck = 1025;
inline constexpr int kPathEdit = 1019;
inline constexpr int kPicture1Radio = 1007;
inline constexpr int kBinRadio = 1000;
inline constexpr int kMultipleLogosButton = 1020;
inline constexpr int kSavePictureDataButton = 1247;
inline constexpr int kStatusEdit = 1107;
