/*
 * Gives names to the ids that the CNetSetting constructor passes to WithId as plain numbers, so a
 * number changed in one place must be changed in the other as well.
 */
#pragma once

// The control ids of the printer network settings window, its controls' object names.

// The LAN part.
inline constexpr int kLanGroup = 1183;
inline constexpr int kIpLabel = 1180;
inline constexpr int kIpField = 1187;
inline constexpr int kSetIpButton = 1190;
inline constexpr int kMaskLabel = 1181;
inline constexpr int kMaskField = 1188;
inline constexpr int kSetMaskButton = 1191;
inline constexpr int kGatewayLabel = 1182;
inline constexpr int kGatewayField = 1189;
inline constexpr int kSetGatewayButton = 1192;
inline constexpr int kSetAllButton = 1193;

// The Wi-Fi part.
inline constexpr int kWifiGroup = 1184;
inline constexpr int kSsidEdit = 1194;
inline constexpr int kWifiKeyLabel = 1185;
// The ids 1021 to 1023 lie apart from the 1180 to 1199 of the other controls, so an id cannot be
// derived by counting on.
inline constexpr int kWifiKeyEdit = 1021;
inline constexpr int kSecurityLabel = 1186;
inline constexpr int kSecurityCombo = 1195;
inline constexpr int kSetWifiButton = 1022;
inline constexpr int kSetEverythingButton = 1196;
inline constexpr int kAtCommandLabel = 1198;
inline constexpr int kAtCommandCombo = 1199;
inline constexpr int kSendAtCommandButton = 1023;

inline constexpr int kBackButton = 1197;
