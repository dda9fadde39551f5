/*
 * Holds the network panel's messages as UTF-16 constants, which stay one shared object however
 * many sources include them. The two texts of a pair must say the same thing, since only one of
 * them is shown. The adapter and new-address messages also carry numbered markers, which have to
 * be replaced before display.
 */
#pragma once

// Texts of the main window's network panel. Pairs are Chinese first, then English (or
// Portuguese, where the panel speaks it), chosen by IsChinese when the message is made.

inline constexpr char16_t kConnectTestOkZh[] = u"连接成功";
// The connection test pairs its Chinese texts with Portuguese ones; there is no English constant
// for it.
inline constexpr char16_t kConnectTestOkPt[] = u"Conexão Bem Sucedida";
inline constexpr char16_t kConnectTestFailedZh[] = u"连接失败";
inline constexpr char16_t kConnectTestFailedPt[] = u"Conexão Falhou";

inline constexpr char16_t kLocalIpUnreadZh[] = u"读取本机IP失败,确定本地连接无误后请重试！";
inline constexpr char16_t kLocalIpUnreadEn[] =
    u"Failed to read the local IP，Determine the local connections are correct, please try "
    u"again!";
inline constexpr char16_t kSetIpConnectFailedZh[] = u"连接失败!";
inline constexpr char16_t kSetIpConnectFailedEn[] = u"Connection fails!";
inline constexpr char16_t kSetIpSendFailedZh[] = u"打印机地址设置失败，请重新设置！";
inline constexpr char16_t kSetIpSendFailedEn[] =
    u"The printer address is set to fail,Please re-set!";
inline constexpr char16_t kSetIpDoneZh[] = u"打印机地址设置成功！";
inline constexpr char16_t kSetIpDoneEn[] = u"Printer address set success！";

// The link's own texts for a connection to the printer and a send over it.
inline constexpr char16_t kNetConnectedZh[] = u"网口:连接成功!";
inline constexpr char16_t kNetConnectedEn[] = u"Network connection successfully!";
inline constexpr char16_t kNetConnectFailedZh[] =
    u"NET:连接失败!,如果确认当前打印机IP正确、网线接口等连接完好,且重启打印机后仍然连接失败，"
    u"可尝试加大超时!";
inline constexpr char16_t kNetConnectFailedEn[] =
    u"Network connection failed! If to confirm the current printer IP is correct, the cable "
    u"interface connected, and restart the printer after the connection fails, you can try to "
    u"increase timeout";
inline constexpr char16_t kNetSentZh[] = u"NET:发送数据成功!";
inline constexpr char16_t kNetSentEn[] = u"Network send data successfully";
inline constexpr char16_t kNetSendFailedZh[] = u"NET:发送数据失败";
inline constexpr char16_t kNetSendFailedEn[] = u"Network send data failed";

// The adapter switch and the check after a new address (%1, %2, %3 are filled in).
inline constexpr char16_t kSwitchNotPermittedZh[] =
    u"没有更改网卡地址的权限（需要 CAP_NET_ADMIN），未发送任何数据，网卡未作改动。"
    u"请为地址切换程序授予此权限一次：sudo setcap cap_net_admin+ep %1";
// In both languages %1 ends a command line the user can copy, so it takes the path of the switch
// program and nothing should follow it.
inline constexpr char16_t kSwitchNotPermittedEn[] =
    u"No right to change the network adapter's addresses (CAP_NET_ADMIN is needed); nothing "
    u"was sent and the adapter was not changed. Grant it once to the address switch program: "
    u"sudo setcap cap_net_admin+ep %1";
inline constexpr char16_t kSwitchMissingZh[] =
    u"找不到地址切换程序 %1，未发送任何数据，网卡未作改动。";
inline constexpr char16_t kSwitchMissingEn[] =
    u"The address switch program %1 cannot be started; nothing was sent and the adapter was "
    u"not changed.";
inline constexpr char16_t kSwitchFailedZh[] = u"无法给网卡 %1 添加临时地址 %2，未发送任何数据。";
// Markers go by number, not by place: here %2 comes before %1, in the Chinese text after it. Both
// languages therefore take the same values in the same order, adapter first, address second.
inline constexpr char16_t kSwitchFailedEn[] =
    u"The temporary address %2 could not be added to the adapter %1; nothing was sent.";
// The reverse order of kSwitchFailed: %1 is the address, %2 the adapter, %3 the seconds. Swapped
// values would still fill the markers but give a wrong sentence.
inline constexpr char16_t kSwitchNotRemovedZh[] =
    u"临时地址 %1 未能从网卡 %2 删除，系统将在 %3 秒内自动删除它。";
inline constexpr char16_t kSwitchNotRemovedEn[] =
    u"The temporary address %1 could not be removed from %2; the system removes it by itself "
    u"within %3 s.";
inline constexpr char16_t kNewAddressAnswersZh[] = u"打印机在新地址 %1 上应答。";
inline constexpr char16_t kNewAddressAnswersEn[] = u"The printer answers at its new address %1.";
// The port is part of the sentence, so checking another port means changing both languages.
inline constexpr char16_t kNewAddressSilentZh[] = u"打印机在新地址 %1 上没有应答（端口9100）。";
inline constexpr char16_t kNewAddressSilentEn[] =
    u"The printer does not answer at its new address %1 (port 9100).";
