/*
 * Gives names to the object-name numbers of one window's controls. The values must equal the
 * literals its constructor passes to WithId, for example 1051 for the lock box; changing one side
 * alone leaves a lookup by name without its control.
 */
#pragma once

// The control ids of the communication settings window, its controls' object names.
inline constexpr int kSerialGroup = 1135;
inline constexpr int kLockCheck = 1051;
inline constexpr int kDataBitsLabel = 1132;
inline constexpr int kDataBitsCombo = 1010;
inline constexpr int kParityLabel = 1133;
inline constexpr int kParityCombo = 1011;
inline constexpr int kStopBitsLabel = 1134;
inline constexpr int kStopBitsCombo = 1012;
inline constexpr int kNetworkGroup = 1112;
inline constexpr int kTimeoutLabel = 1136;
inline constexpr int kTimeoutCombo = 1007;
inline constexpr int kTimeoutHintLabel = 1137;
inline constexpr int kMonitorIpLabel = 1138;
inline constexpr int kMonitorIpField = 1034;
inline constexpr int kDefaultIpCheck = 1024;
inline constexpr int kOkButton = 1;
inline constexpr int kCancelButton = 2;
