#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// Messages of korvex-cli itself, for inputs the windows cannot be given (a value typed
// where a window offers a list, a port name, an address); Chinese first, English second,
// chosen with Pick(). %1, %2 ... stand for the values filled in.

inline constexpr char16_t kNotInListZh[] = u"%1 不是可选的值：%2";
inline constexpr char16_t kNotInListEn[] = u"%1 is not one of: %2";
inline constexpr char16_t kNotInRangeZh[] = u"%1 不是 %2 至 %3 之间的整数";
inline constexpr char16_t kNotInRangeEn[] = u"%1 is not a whole number from %2 to %3";
inline constexpr char16_t kNotAnAddressZh[] = u"%1 不是IPv4地址（A.B.C.D）";
inline constexpr char16_t kNotAnAddressEn[] = u"%1 is not an IPv4 address (A.B.C.D)";
inline constexpr char16_t kNotAPortZh[] =
    u"%1 不是端口：请给出 COM1 至 COM255、LPT1 至 LPT3、usb、net 或设备路径";
inline constexpr char16_t kNotAPortEn[] =
    u"%1 is not a port: give COM1 to COM255, LPT1 to LPT3, usb, net or a device path";
inline constexpr char16_t kPortSelectZh[] =
    u"Printer.ini 中的端口选择为 %1，不是 0 至 3，请用 --port 指定端口";
inline constexpr char16_t kPortSelectEn[] =
    u"Port Select in Printer.ini is %1, not 0 to 3; give the port with --port";
inline constexpr char16_t kNoSettingsFolderZh[] = u"设置文件夹 %1 不存在";
inline constexpr char16_t kNoSettingsFolderEn[] = u"The settings folder %1 does not exist";
inline constexpr char16_t kNothingToSetZh[] = u"没有要设置的内容：请至少给出 %1 之一";
inline constexpr char16_t kNothingToSetEn[] = u"Nothing to set: give at least one of %1";
inline constexpr char16_t kNotUtf8Zh[] = u"输入的文字不是UTF-8编码";
inline constexpr char16_t kNotUtf8En[] = u"The text given is not UTF-8";
inline constexpr char16_t kTooManyPicturesZh[] = u"一次最多下载 %1 个图片";
inline constexpr char16_t kTooManyPicturesEn[] = u"At most %1 pictures go in one download";
inline constexpr char16_t kCodePageListZh[] = u"korvex-cli code-pages 列出的代码页";
inline constexpr char16_t kCodePageListEn[] = u"the code pages korvex-cli code-pages lists";
inline constexpr char16_t kNextSerialZh[] = u"下一个序列号：%1";
inline constexpr char16_t kNextSerialEn[] = u"Next serial number: %1";
inline constexpr char16_t kNotAMacZh[] = u"%1 不是MAC地址（00-1A-2B-3C-4D-5E）";
inline constexpr char16_t kNotAMacEn[] = u"%1 is not a MAC address (00-1A-2B-3C-4D-5E)";
// set-ip's search for the printer's own mask and gateway: %1 the MAC, %2 the seconds.
inline constexpr char16_t kPrinterNotFoundZh[] =
    u"没有MAC地址为 %1 的打印机在 %2 秒内应答，未发送。给出 --mask 和 --gateway 即可不经查找发送。";
inline constexpr char16_t kPrinterNotFoundEn[] =
    u"No printer with the MAC address %1 answered within %2 s; nothing was sent. Give --mask "
    u"and --gateway to send SAVE without a search.";
// %1 the MAC, %2 IP, %3 mask, %4 gateway, %5 on or off.
inline constexpr char16_t kSaveSentZh[] =
    u"已向 %1 发送保存：IP %2，子网掩码 %3，网关 %4，动态地址 %5";
inline constexpr char16_t kSaveSentEn[] = u"SAVE sent to %1: IP %2, mask %3, gateway %4, DHCP %5";
// status: %1 the monitor address and port.
inline constexpr char16_t kStatusNoConnectionZh[] = u"无法连接打印机的状态端口 %1";
inline constexpr char16_t kStatusNoConnectionEn[] =
    u"No connection to the printer's status port %1";
inline constexpr char16_t kStatusNoReplyZh[] = u"%1 上的打印机没有回答状态请求";
inline constexpr char16_t kStatusNoReplyEn[] =
    u"The printer at %1 did not answer the status request";
// %1 the four bytes of the status word in hexadecimal.
inline constexpr char16_t kStatusWordZh[] = u"状态字：%1";
inline constexpr char16_t kStatusWordEn[] = u"Status word: %1";

// The pattern with %1, %2 ... replaced by the values, in order.
inline std::u16string FillIn(std::u16string_view pattern,
                             std::initializer_list<std::u16string_view> values) {
    std::u16string text;
    for (size_t at = 0; at < pattern.size(); ++at) {
        const char16_t c = pattern[at];
        if (c == u'%' && at + 1 < pattern.size() && pattern[at + 1] >= u'1' &&
            pattern[at + 1] <= u'9') {
            const size_t index = size_t(pattern[at + 1] - u'1');
            if (index < values.size()) {
                text += *(values.begin() + index);
                ++at;
                continue;
            }
        }
        text.push_back(c);
    }
    return text;
}
