/*
 * Numbers the controls that P76EDipTable attaches to its switches and choices. The other DIP
 * windows reuse many of these numbers, so the namespace is what keeps them apart.
 */
#pragma once

// The control ids of the P76E DIP switch window, its object names.
namespace p76edip {
inline constexpr int kBlackMarkOff = 1000;
inline constexpr int kBlackMarkOn = 1001;
inline constexpr int kCutSelectOff = 1002;
inline constexpr int kCutSelectOn = 1003;
inline constexpr int kCutModePartial = 1004;
inline constexpr int kCutModeFull = 1005;
inline constexpr int kSigSelectOff = 1006;
// The numbering jumps from 1006 to 1039, so the second button of a pair cannot be found by adding
// one.
inline constexpr int kSigSelectOn = 1039;
// Here ON comes first, and it is the choice that clears the bit.
inline constexpr int kDoubleByteOn = 1040;
inline constexpr int kDoubleByteOff = 1041;
inline constexpr int kPaper58Off = 1042;
inline constexpr int kPaper58On = 1043;
inline constexpr int kCharsPerLine40 = 1044;
inline constexpr int kCharsPerLine42 = 1045;
inline constexpr int kCharsPerLine30 = 1046;
inline constexpr int kCharsPerLine33 = 1047;
inline constexpr int kBlackMarkBox = 1167;
inline constexpr int kCutSelectBox = 1168;
inline constexpr int kCutModeBox = 1169;
inline constexpr int kSigSelectBox = 1170;
inline constexpr int kDoubleByteBox = 1171;
inline constexpr int kPaper58Box = 1172;
inline constexpr int kCharsPerLineBox = 1173;
inline constexpr int kSetButton = 1014;
}  // namespace p76edip
