#pragma once

// The control ids of the raster image window, its controls' object names.
inline constexpr int kOpenPictureButton = 1259;
inline constexpr int kPrintPictureButton = 1261;
inline constexpr int kPrintWidthLabel = 1262;
inline constexpr int kPrintWidthCombo = 1263;
inline constexpr int kPrintWidthHintLabel = 1264;
inline constexpr int kStatusEdit = 1260;
inline constexpr int kPreviewPicture = 1106;
