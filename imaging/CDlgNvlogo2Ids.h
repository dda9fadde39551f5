#pragma once

// The control ids of the NV graphics logo window, its controls' object names, beside
// those of the shared picture-window layout.
#include "imaging/PictureWindowLayoutIds.h"

inline constexpr int kKeyCode1Edit = 1217;
inline constexpr int kKeyCode2Edit = 1218;
inline constexpr int kHorizontalDataRadio = 32846;
inline constexpr int kVerticalDataRadio = 32847;
inline constexpr int kDeleteAllButton = 1227;
inline constexpr int kStatusEdit = 1107;
