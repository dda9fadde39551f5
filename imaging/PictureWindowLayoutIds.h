#pragma once

// The control ids of the layout the stored-picture windows share, the controls' object
// names.
inline constexpr int kPreviewGroup = 1154;
inline constexpr int kPreviewPicture = 1106;
inline constexpr int kChoosePictureButton = 1014;
inline constexpr int kDownloadButton = 1015;
inline constexpr int kPrintButton = 1016;
inline constexpr int kEraseButton = 1017;
inline constexpr int kNormalSizeRadio = 1004;
inline constexpr int kDoubleWidthRadio = 1005;
inline constexpr int kDoubleHeightRadio = 1006;
inline constexpr int kDoubleBothRadio = 1039;
inline constexpr int kCutCheck = 1024;
