#pragma once

// The control ids of the P80 DIP switch window, its object names.
namespace p80dip {
inline constexpr int kCutterYes = 1000;
inline constexpr int kCutterNo = 1001;
inline constexpr int kBeepNo = 1002;
inline constexpr int kBeepYes = 1003;
inline constexpr int kPaper58Yes = 1004;
inline constexpr int kPaper58No = 1005;
inline constexpr int kChineseModeYes = 1006;
inline constexpr int kChineseModeNo = 1039;
inline constexpr int kCharsPerLine48 = 1040;
inline constexpr int kCharsPerLine42 = 1041;
inline constexpr int kCutterWithDrawerNo = 1042;
inline constexpr int kCutterWithDrawerYes = 1043;
inline constexpr int kSpeedCombo = 1020;
inline constexpr int kSetButton = 1014;
}  // namespace p80dip
