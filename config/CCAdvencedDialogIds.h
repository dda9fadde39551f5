/*
 * Gives names to the numbers that the CCAdvencedDialog constructor passes to WithId as plain
 * literals, so a changed id has to be changed in both places.
 */
#pragma once

// The control ids of the advanced settings window, its controls' object names.

// The shown rows.
inline constexpr int kNvLogoLabel = 1200;
// An id is unique only within its window: 1083 is also the ticket button of the black mark window,
// so a control has to be looked up from its own dialog.
inline constexpr int kLogoDownloadButton = 1083;
inline constexpr int kQrTestLabel = 1207;
inline constexpr int kQrCodeButton = 1026;
inline constexpr int kBlackMarkLabel = 1210;
inline constexpr int kBlackMarkButton = 1036;
inline constexpr int kGeneralSettingsLabel = 1206;
// The button itself reads Configurar; the constant is named after the window it opens,
// CP80DIPSetting.
inline constexpr int kP80DipButton = 1030;
inline constexpr int kInterfaceLabel = 1209;
inline constexpr int kUsbInterfaceButton = 1033;
inline constexpr int kEmulatedComButton = 1034;
inline constexpr int kPrintWidthLabel = 1212;
inline constexpr int kPrintWidthButton = 1039;
inline constexpr int kPrintWidthCombo = 1021;
inline constexpr int kBarcodeLabel = 1201;
inline constexpr int kBarcodePrintButton = 1067;
inline constexpr int kBarcodeTypeCombo = 1010;
inline constexpr int kBarcodeHeightLabel = 1141;
inline constexpr int kBarcodeHeightCombo = 1011;
inline constexpr int kCodePageLabel = 1199;
inline constexpr int kCodePageChartButton = 1018;
inline constexpr int kCodePageButton = 1017;
inline constexpr int kCodePageCombo = 1007;
inline constexpr int kSerialSpeedLabel = 1205;
inline constexpr int kSerialSpeedButton = 1035;
inline constexpr int kSerialSpeedCombo = 1020;
inline constexpr int kDensityLabel = 1203;
inline constexpr int kDensityButton = 1016;
inline constexpr int kDensityCombo = 1008;
inline constexpr int kBackButton = 1014;

// The hidden rows.
inline constexpr int kImpactPrinterLabel = 1198;
// Hidden controls are still created and keep their ids, so a lookup by object name finds them too.
inline constexpr int kHPatternButton = 1015;
inline constexpr int kBeeperLabel = 1202;
inline constexpr int kBeeperButton = 1025;
inline constexpr int kBeeperCombo = 1012;
inline constexpr int kSensitivityLabel = 1204;
inline constexpr int kSensitivityButton = 1027;
inline constexpr int kSensitivityCombo = 1009;
// Decides whether sendSensitivity adds the value of the second combo box as another block.
inline constexpr int kSecondSensitivityCheck = 1024;
inline constexpr int kSecondSensitivityCombo = 1013;
inline constexpr int kP76eDipButton = 1028;
inline constexpr int kP58DipButton = 1029;
inline constexpr int kNetworkLabel = 1208;
inline constexpr int kNetworkSettingsButton = 1031;
inline constexpr int kLanPortLabel = 1214;
inline constexpr int kBluetoothButton = 1032;
inline constexpr int kPaperSavingButton = 1041;
inline constexpr int kP76BlackMarkButton = 1038;
// Opens CDlgNvlogo2, while the shown kLogoDownloadButton opens CLogoDialog.
inline constexpr int kNvLogoButton = 1084;
inline constexpr int kRasterImageButton = 1085;
inline constexpr int kSendFileLabel = 1211;
inline constexpr int kSendFileButton = 1037;
inline constexpr int kTextCodePageLabel = 1213;
// The button below stores this choice in Printer.ini, unlike kCodePageCombo, whose choice is sent
// to the printer.
inline constexpr int kTextCodePageCombo = 1022;
inline constexpr int kTextCodePageButton = 1040;
inline constexpr int kUnusedEdit = 1019;
