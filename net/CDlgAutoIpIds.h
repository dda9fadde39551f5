#pragma once

// The control ids of the automatic address window, its controls' object names.
inline constexpr int kSearchButton = 1248;
inline constexpr int kPrinterList = 1249;
inline constexpr int kSettingsGroup = 1252;
inline constexpr int kIpLabel = 1180;
inline constexpr int kIpField = 1253;
inline constexpr int kMaskLabel = 1257;
inline constexpr int kMaskField = 1254;
inline constexpr int kGatewayLabel = 1182;
inline constexpr int kGatewayField = 1255;
inline constexpr int kPortLabel = 1258;
inline constexpr int kPortEdit = 1019;
inline constexpr int kDhcpCheck = 1256;
inline constexpr int kSaveButton = 1250;
inline constexpr int kTestPrintButton = 1251;
