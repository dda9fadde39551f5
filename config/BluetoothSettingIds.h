#pragma once

// The control ids of the Bluetooth settings window, its controls' object names.
inline constexpr int kSettingsGroup = 1183;
inline constexpr int kSendNameCheck = 1025;
inline constexpr int kNameEdit = 1210;
inline constexpr int kSendPinCheck = 1026;
inline constexpr int kPinEdit = 1211;
inline constexpr int kSendUserCommandCheck = 1024;
inline constexpr int kUserCommandEdit = 1023;
inline constexpr int kUserCommandLabel = 1186;
inline constexpr int kSetButton = 1212;
