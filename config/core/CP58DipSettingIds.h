#pragma once

// The control ids of the P58 DIP switch window, its object names.
namespace p58dip {
inline constexpr int kCutterOff = 1000;
inline constexpr int kCutterOn = 1001;
inline constexpr int kCutterModePartial = 1002;
inline constexpr int kCutterModeFull = 1003;
inline constexpr int kDensityLight = 1004;
inline constexpr int kDensityDark = 1005;
inline constexpr int kBeeperNo = 1006;
inline constexpr int kBeeperYes = 1039;
inline constexpr int kCutterWithDrawerNo = 1040;
inline constexpr int kCutterWithDrawerYes = 1041;
inline constexpr int kSetButton = 1014;
}  // namespace p58dip
