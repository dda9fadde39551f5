#pragma once

// The control ids of the QR code window, its controls' object names.
inline constexpr int kQrTextEdit = 1020;
inline constexpr int kErrorCorrectionGroup = 1174;
inline constexpr int kErrorCorrectionCombo = 1007;
inline constexpr int kScaleGroup = 1175;
inline constexpr int kScaleCombo = 1008;
inline constexpr int kCutCheck = 1024;
inline constexpr int kGenerateButton = 1017;
inline constexpr int kClearButton = 1016;
inline constexpr int kPrintButton = 1015;
inline constexpr int kBackButton = 1014;
inline constexpr int kPreviewPicture = 1176;
