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
