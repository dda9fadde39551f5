#pragma once

// The control ids of the paper-saving window, its controls' object names.

// Removal of the blank lines at the top of a ticket.
inline constexpr int kTopBlankOffRadio = 1264;
inline constexpr int kTopBlankOnRadio = 1265;
inline constexpr int kTopBlankGroup = 1266;
inline constexpr int kTopBlankApplyButton = 1270;
// Compression of the blank lines in the middle.
inline constexpr int kBlankLines0Radio = 1002;
inline constexpr int kBlankLines25Radio = 1003;
inline constexpr int kBlankLines50Radio = 1004;
inline constexpr int kBlankLines75Radio = 1005;
inline constexpr int kBlankLinesGroup = 1267;
inline constexpr int kBlankLinesApplyButton = 1271;
// Compression of the line spacing.
inline constexpr int kLineSpacing0Radio = 1006;
inline constexpr int kLineSpacing25Radio = 1007;
inline constexpr int kLineSpacing50Radio = 1008;
inline constexpr int kLineSpacing75Radio = 1009;
inline constexpr int kLineSpacingGroup = 1268;
inline constexpr int kLineSpacingApplyButton = 1272;
// Compression of the barcode height.
inline constexpr int kBarcodeHeight0Radio = 1010;
inline constexpr int kBarcodeHeight25Radio = 1011;
inline constexpr int kBarcodeHeight50Radio = 1012;
inline constexpr int kBarcodeHeight75Radio = 1013;
inline constexpr int kBarcodeHeightGroup = 1269;
inline constexpr int kBarcodeHeightApplyButton = 1273;
