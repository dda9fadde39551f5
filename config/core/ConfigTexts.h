#pragma once

// Messages of the configuration windows, Chinese first, English second, chosen with Pick()
// when the message is made; %1 and %2 stand for the values filled in.

// The dialogs' prompts for a number typed into an edit box; they have one form only.
inline constexpr char16_t kNotAnIntegerPrompt[] = u"请输入一个整数。";
inline constexpr char16_t kIntegerRangePrompt[] = u"请输入一个 %1 至 %2 之间的整数。";

// The black mark window's outcomes, put into StatusText after the send.
inline constexpr char16_t kMarkOnZh[] = u"开启黑标成功！";
inline constexpr char16_t kMarkOnEn[] = u"Open Black Mark successful!";
inline constexpr char16_t kMarkOnFailedZh[] = u"开启黑标失败！";
inline constexpr char16_t kMarkOnFailedEn[] = u"Open Black Mark failed!";
inline constexpr char16_t kMarkOffZh[] = u"关闭黑标成功！";
inline constexpr char16_t kMarkOffEn[] = u"Close Black Mark successful!";
inline constexpr char16_t kMarkOffFailedZh[] = u"关闭黑标失败！";
inline constexpr char16_t kMarkOffFailedEn[] = u"Close Black Mark failed!";
inline constexpr char16_t kMarkSetZh[] = u"设置成功";
inline constexpr char16_t kMarkSetEn[] = u"Set successful!";
inline constexpr char16_t kMarkSetFailedZh[] = u"设置失败！";
inline constexpr char16_t kMarkSetFailedEn[] = u"Set failed!";

// A black-mark test text that does not fit its block: %1 the cut offset.
inline constexpr char16_t kMarkTestTooLongZh[] = u"切纸距离 %1 mm 太长，测试文字放不下，未打印。";
inline constexpr char16_t kMarkTestTooLongEn[] =
    u"The cut offset %1 mm is too long for the test text; nothing was printed.";

// Bluetooth texts that do not fit the pass-through area: %1 its size.
inline constexpr char16_t kBluetoothTooLongZh[] =
    u"蓝牙名称、PIN码和用户命令合计超过打印机可接收的 %1 字节，未发送！";
inline constexpr char16_t kBluetoothTooLongEn[] =
    u"The Bluetooth name, PIN and user command together are longer than the printer takes "
    u"(%1 bytes in all); nothing was sent.";

// The file row: %1 the file, %2 the reason it cannot be read.
inline constexpr char16_t kFileUnreadableZh[] = u"无法读取文件 %1：%2";
inline constexpr char16_t kFileUnreadableEn[] = u"The file %1 cannot be read: %2";
inline constexpr char16_t kFileTooLargeZh[] = u"文件 %1 太大，无法一次发送。";
inline constexpr char16_t kFileTooLargeEn[] = u"The file %1 is too large to be sent in one piece.";
// Only a regular file is sent: a device may never end, a FIFO never start.
inline constexpr char16_t kFileNotRegularZh[] = u"%1 不是普通文件(设备、管道或文件夹),未发送。";
inline constexpr char16_t kFileNotRegularEn[] =
    u"%1 is not a regular file (a device, a pipe or a folder); nothing was sent.";
