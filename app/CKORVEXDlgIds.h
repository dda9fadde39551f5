/*
 * Gives the main window's parts one shared set of numbers through which separate sources meet.
 * BuildControls and BuildMenuBar attach a number to each control or action they create, and later
 * code finds the object again by that number instead of keeping a pointer. A number therefore has
 * to stay unique within the window, or a lookup could return the wrong object. The constants are
 * inline, so several sources can include them and still share one definition.
 */
#pragma once

// The control ids of the main window and the command ids of its menus. They are the
// controls' object names, so each keeps its number.

// Port and model.
inline constexpr int kPortGroup = 1108;
// These number the controls only. Inside its button group each radio has a second id from 0 to 3,
// so the LAN radio is control 1003 but choice 3.
inline constexpr int kLptRadio = 1000;
inline constexpr int kComRadio = 1001;
inline constexpr int kUsbRadio = 1002;
inline constexpr int kLanRadio = 1003;
inline constexpr int kModelGroup = 1109;
inline constexpr int kPos58Radio = 1004;
inline constexpr int kPos76Radio = 1005;
inline constexpr int kMireloRadio = 1006;
// Out of sequence with the other models, which does no harm: the model choice comes from the
// button group, not from this number.
inline constexpr int kQx418Radio = 1029;
inline constexpr int kSerialGroup = 1111;
inline constexpr int kSerialPortCombo = 1008;
inline constexpr int kBaudCombo = 1009;
inline constexpr int kFlowCombo = 1021;
inline constexpr int kParallelGroup = 1110;
inline constexpr int kParallelPortCombo = 1007;

// Banner and the hidden labels.
inline constexpr int kBannerPicture = 1147;
inline constexpr int kCreditLabel = 1148;
inline constexpr int kClockLabel = 1152;

// Content and the send panel.
inline constexpr int kContentEdit = 1019;
inline constexpr int kContentLabel = 1117;
inline constexpr int kRepeatLabel = 1118;
inline constexpr int kRepeatEdit = 1020;
inline constexpr int kRepeatSpin = 1023;
inline constexpr int kHexCheck = 1024;
inline constexpr int kClearButton = 1025;
inline constexpr int kAutoSendCheck = 1081;
inline constexpr int kPeriodLabel = 1119;
inline constexpr int kPeriodEdit = 1082;
inline constexpr int kMillisecondsLabel = 1156;
inline constexpr int kCutPaperCheck = 1084;
inline constexpr int kNumberingCheck = 1215;
inline constexpr int kTimeStampCheck = 1085;
inline constexpr int kContentTabs = 1226;
inline constexpr int kStatusEdit = 1105;

// Quick tests.
inline constexpr int kPrintButton = 1031;
inline constexpr int kCutterTestButton = 1027;
inline constexpr int kDrawerTestButton = 1026;
inline constexpr int kSelfTestButton = 1028;
inline constexpr int kFirmwareUpdateButton = 1083;
inline constexpr int kAdvancedButton = 1030;

// Serial number.
inline constexpr int kSerialNumberGroup = 1274;
inline constexpr int kSerialNumberEdit = 1157;
inline constexpr int kSerialPlusOneCheck = 1051;
inline constexpr int kWriteSerialNumberButton = 1069;

// The network panel.
inline constexpr int kNetworkGroup = 1112;
// Labels and fields pair up by row, 1113 with 1010 through 1116 with 1013. The row is also the
// index into panelIps, so the printer's address is entry 1.
inline constexpr int kLocalIpLabel = 1113;
inline constexpr int kPrinterIpLabel = 1114;
inline constexpr int kNewIpLabel = 1115;
inline constexpr int kNewIdLabel = 1116;
inline constexpr int kLocalIpField = 1010;
inline constexpr int kPrinterIpField = 1011;
inline constexpr int kNewIpField = 1012;
inline constexpr int kNewIdField = 1013;
// ApplyPortEnables walks 1014 to 1018 as a plain number range, so these five have to stay
// consecutive and each has to be a button.
inline constexpr int kRefreshLocalIpButton = 1014;
inline constexpr int kConnectionTestButton = 1015;
inline constexpr int kSetNewIpButton = 1016;
inline constexpr int kSetIdButton = 1017;
inline constexpr int kPingButton = 1018;
inline constexpr int kAutoIpButton = 1022;
inline constexpr int kNetMonitorButton = 1067;
inline constexpr int kIdHintLabel = 1213;

// Menu commands.
inline constexpr int kNewCommand = 32794;
inline constexpr int kOpenCommand = 32801;
inline constexpr int kSaveCommand = 32795;
inline constexpr int kSaveAsCommand = 32796;
inline constexpr int kCloseCommand = 32804;
inline constexpr int kSelectAllCommand = 32849;
inline constexpr int kPrintCommand = 32802;
inline constexpr int kExitCommand = 32799;
inline constexpr int kBlackMarkCommand = 32841;
inline constexpr int kNetworkSettingsCommand = 32844;
inline constexpr int kWifiSettingsCommand = 32845;
inline constexpr int kComSettingsCommand = 32835;
inline constexpr int kLogoDownCommand = 32800;
inline constexpr int kEnglishCommand = 32839;
inline constexpr int kChineseCommand = 32840;
inline constexpr int kHelpTopicsCommand = 32785;
inline constexpr int kAboutCommand = 32838;
