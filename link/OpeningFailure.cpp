/*
 * Keeps one record per thread of why the last device opening failed and turns it into the
 * bracketed text that follows a status message. An opening clears the record first, and one of the
 * recording functions then replaces it as a whole, so no field of an earlier failure survives. The
 * text is built only when asked for: OpeningFailureText picks the wording by cause and hands
 * system errors and serial framing to helpers of their own.
 */
#include "link/OpeningFailure.h"

#include "link/Conversions.h"
#include "link/StatusText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// One record per thread, so an opening on another thread cannot replace the cause between a
// failure here and the reading of its text.
thread_local OpeningFailure lastFailure;

std::u16string Text(std::string_view utf8) {
    return FromUtf8(utf8);
}

// Masking with 0777 drops the file type and the special bits: a character device with mode 020660
// gives "0660".
std::u16string ModeText(unsigned mode) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04o", mode & 0777);
    return Text(digits);
}

// This is the strerror_r that returns the message pointer. The message need not be in buffer, so
// the returned pointer is what gets used.
std::u16string SystemMessage(int error) {
    char buffer[256];
    return Text(strerror_r(error, buffer, sizeof buffer));
}

// Gives advice that fits the device: joining the group is suggested only when the group has the
// access this opening asked for. Without known ownership just the bare refusal is named.
std::u16string PermissionCause(const OpeningFailure &failure) {
    const DeviceOwnership &ownership = failure.ownership;
    if (!ownership.known) {
        return Pick(u"权限不足", u"permission denied");
    }
    const std::u16string group = Text(ownership.group);
    if (GroupMayOpen(ownership, failure.readWrite)) {
        return Pick(u"权限不足 — 请把您的用户加入 ",
                    u"permission denied — add your user to the group ") +
               group + Pick(u" 组后重新登录", u" and log in again");
    }
    // The group itself may not open it: joining the group would not help.
    return Pick(u"权限不足 — 只有所有者 ", u"permission denied — only its owner ") +
           Text(ownership.owner) + Pick(u" 可以打开它(组 ", u" may open it (group ") + group +
           Pick(u", 权限 ", u", mode ") + ModeText(ownership.mode) +
           Pick(u"); 请管理员开放权限", u"); ask an administrator for access");
}

std::u16string SystemCause(const OpeningFailure &failure) {
    switch (failure.error) {
        case EACCES:
        case EPERM:
            return PermissionCause(failure);
        // ENOENT means the path does not exist; ENODEV and ENXIO mean a node is there with no
        // device behind it. The remedy is the same for all three.
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return Pick(
                u"没有此设备 — 请连接设备并上电, 或在 Printer.ini 的 [Ports] "
                u"中把端口映射到它的设备",
                u"no such device — plug it in and switch it on, or map the port to its "
                u"device in section [Ports] of Printer.ini");
        case EBUSY:
            return Pick(u"设备忙 — 另一个程序正独占使用它; 请关闭该程序后重试",
                        u"device busy — another program holds it exclusively; close that program "
                        u"and try again");
        default:
            return Pick(u"系统拒绝打开: ", u"the system refused it: ") +
                   SystemMessage(failure.error);
    }
}

std::u16string FramingCause(const OpeningFailure &failure) {
    // Data bits are checked first because they can be named exactly: 9 gives "9 data bits cannot
    // be set". With 5 to 8 the refusal must come from parity or stop bits.
    if (failure.dataBits < 5 || failure.dataBits > 8) {
        return Text(std::to_string(failure.dataBits)) +
               Pick(u" 个数据位在本系统上无法设置 — 请在通讯设置中选择 5 到 8 个数据位",
                    u" data bits cannot be set on this system — choose 5 to 8 data bits in the "
                    u"communication settings");
    }
    return Pick(u"此串口格式在本系统上无法设置 — 请在通讯设置中另选校验位和停止位",
                u"this framing cannot be set on this system — choose another parity and stop "
                u"bits in the communication settings");
}

}  // namespace

void ClearOpeningFailure() {
    lastFailure = OpeningFailure{};
}

// error is passed by value, so reading the ownership below cannot change the errno that is kept.
void RecordSystemOpeningFailure(const std::string &path, int error, bool readWrite) {
    OpeningFailure failure;
    failure.cause = OpeningCause::System;
    failure.path = path;
    failure.error = error;
    failure.readWrite = readWrite;
    if (error == EACCES || error == EPERM) {
        failure.ownership = ReadDeviceOwnership(path);
    }
    lastFailure = std::move(failure);
}

void RecordFramingFailure(const std::string &path, int dataBits) {
    OpeningFailure failure;
    failure.cause = OpeningCause::Framing;
    failure.path = path;
    failure.dataBits = dataBits;
    lastFailure = std::move(failure);
}

void RecordNotAPortFailure(const std::string &path) {
    OpeningFailure failure;
    failure.cause = OpeningCause::NotAPort;
    failure.path = path;
    lastFailure = std::move(failure);
}

void RecordUsbPinFailure(OpeningCause cause, const std::string &pin) {
    OpeningFailure failure;
    failure.cause = cause;
    failure.path = pin;
    lastFailure = std::move(failure);
}

// The reference is to this thread's live record: the next clearing or recording changes what it
// shows, so copy it to keep it.
const OpeningFailure &LastOpeningFailure() {
    return lastFailure;
}

std::u16string OpeningFailureText(const OpeningFailure &failure) {
    const std::u16string pin = Text(failure.path);
    std::u16string cause;
    switch (failure.cause) {
        case OpeningCause::None:
            // Returns before the brackets are added, so callers can append the result
            // unconditionally.
            return {};
        case OpeningCause::System:
            cause = Text(failure.path) + u": " + SystemCause(failure);
            break;
        case OpeningCause::Framing:
            cause = Text(failure.path) + u": " + FramingCause(failure);
            break;
        case OpeningCause::NotAPort:
            cause = Text(failure.path) +
                    Pick(u" 不是字符设备或FIFO", u" is not a character device or a FIFO");
            break;
        case OpeningCause::UsbPinUnmatched:
            cause = Pick(u"没有 USB 打印机与 Printer.ini 的 [Ports] 中的 USB=",
                         u"no USB printer present matches USB=") +
                    pin + Pick(u" 相符", u" in section [Ports] of Printer.ini");
            break;
        case OpeningCause::UsbPinUnreadable:
            cause = Pick(u"Printer.ini 的 [Ports] 中的 USB=", u"USB=") + pin +
                    Pick(u" 既不是设备路径也不是 VID:PID[:序列号]",
                         u" in section [Ports] of Printer.ini is neither a device path nor "
                         u"VID:PID[:serial]");
            break;
    }
    return u" (" + cause + u")";
}

std::u16string LastOpeningFailureText() {
    return OpeningFailureText(lastFailure);
}
