#pragma once

// The control ids of the network monitor window, its controls' object names.
inline constexpr int kLampGroup = 1131;
// The lamps and their labels take consecutive ids from these, in lamp order.
inline constexpr int kFirstLampId = 1093;
inline constexpr int kFirstLabelId = 1120;
inline constexpr int kStartButton = 1014;
inline constexpr int kStopButton = 1015;
inline constexpr int kReturnButton = 1016;
