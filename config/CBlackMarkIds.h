/*
 * Gives names to the numbers that the CBlackMark constructor passes to WithId as plain literals,
 * so an id changed here has to be changed there as well.
 */
#pragma once

// The control ids of the black mark window, its controls' object names.
inline constexpr int kFeedDirectionRadio = 1000;
// readEdits asks this button alone; unchecked stands for the feed direction.
inline constexpr int kReverseDirectionRadio = 1001;
inline constexpr int kMaxLengthButton = 1067;
inline constexpr int kMaxLengthEdit = 1158;
inline constexpr int kWidthLimitButton = 1025;
inline constexpr int kWidthLimitEdit = 1019;
inline constexpr int kCutPositionButton = 1015;
inline constexpr int kCutPositionEdit = 1082;
inline constexpr int kPrintStartButton = 1018;
inline constexpr int kPrintStartEdit = 1157;
inline constexpr int kTicketTestButton = 1083;
inline constexpr int kFeedToPrintStartButton = 1017;
inline constexpr int kFeedToCutButton = 1016;
inline constexpr int kMarkOffButton = 1014;
inline constexpr int kMarkOnButton = 1023;
