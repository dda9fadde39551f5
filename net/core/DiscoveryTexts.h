#pragma once

// Messages of printer discovery and address assignment (the automatic-IP window, and
// korvex-cli's discover and set-ip). Pairs are Chinese first, then English, chosen with
// Pick(); %1 and %2 stand for the values filled in.

// The search socket could not be had: %1 the UDP port, %2 the system's reason.
inline constexpr char16_t kDiscoveryPortInUseZh[] = u"UDP端口%1已被其他程序占用";
inline constexpr char16_t kDiscoveryPortInUseEn[] = u"UDP port %1 is in use by another program";
inline constexpr char16_t kDiscoveryCannotOpenZh[] = u"无法打开UDP端口%1进行查找：%2";
inline constexpr char16_t kDiscoveryCannotOpenEn[] = u"The search cannot open UDP port %1: %2";
// Not one FIND of the first round left: %1 the system's reason.
inline constexpr char16_t kFindNotSentZh[] = u"查找数据无法从任何网络接口发出：%1";
inline constexpr char16_t kFindNotSentEn[] =
    u"FIND could not be sent out of any network interface: %1";
// A receive failed: %1 its error number.
inline constexpr char16_t kDiscoveryReceiveFailedZh[] = u"接收数据错误,socket err:%1";
inline constexpr char16_t kDiscoveryReceiveFailedEn[] = u"recv data error,socket err:%1";

// The count of answers: %1 the (sender, MAC) pairs; the MAC count follows when fewer.
inline constexpr char16_t kPrintersAnsweredZh[] = u"已应答的打印机：%1";
inline constexpr char16_t kPrintersAnsweredEn[] = u"Printers answered: %1";
inline constexpr char16_t kMacAddressCountZh[] = u"（%1个MAC地址）";
inline constexpr char16_t kMacAddressCountEn[] = u" (%1 MAC addresses)";
// No answer at all: %1 the UDP port.
inline constexpr char16_t kNoPrinterAnsweredZh[] =
    u"没有打印机应答。防火墙可能拦截了UDP端口%1的回复。";
inline constexpr char16_t kNoPrinterAnsweredEn[] =
    u"No printer has answered. A firewall may be dropping the replies on UDP port %1.";
inline constexpr char16_t kSearchStoppedZh[] = u"查找已停止。";
inline constexpr char16_t kSearchStoppedEn[] = u"The search has stopped.";

// SAVE.
inline constexpr char16_t kSocketCreateFailedZh[] = u"NET:Socket创建失败!";
inline constexpr char16_t kSocketCreateFailedEn[] = u"Network Socket create failed!";
// %1 the system's reason.
inline constexpr char16_t kSaveNotSentZh[] = u"保存数据无法从任何网络接口发出：%1";
inline constexpr char16_t kSaveNotSentEn[] =
    u"SAVE could not be sent out of any network interface: %1";
// The printer reported a port other than the one SAVE gives it.
inline constexpr char16_t kSaveSetsPortZh[] = u"保存时端口设为9100";
inline constexpr char16_t kSaveSetsPortEn[] = u"Save sets the port to 9100";
