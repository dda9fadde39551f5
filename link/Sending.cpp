/*
 * Sends one block to the printer over the selected link and turns the outcome into status text and
 * a running byte total. SendToPrinter settles which control applies, starts the link operation and
 * registers the send; Send then opens the port, writes through the routine for its kind and
 * reports each piece through a WriteWatch. After a failed step the stop fd tells a cancel from a
 * plain failure, and a cancel closes the link. The handles live in the shared Link(), while the
 * settings a send goes by are a local copy filled in by the opening.
 */
#include "link/Link.h"

#include "link/CurrentSend.h"
#include "link/LinkLocks.h"
#include "link/StatusText.h"
#include "platform/DeviceFiles.h"
#include "platform/SerialDevice.h"
#include "platform/Sockets.h"

#include <cerrno>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr auto kPauseBeforeReconnect = std::chrono::milliseconds(50);
constexpr auto kPauseAfterNetworkSend = std::chrono::milliseconds(25);

std::u16string Number(int32_t value) {
    std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string CounterLine(int32_t thisTime, int32_t total) {
    if (IsChinese.load()) {
        return u" 本次发送发送数据:" + Number(thisTime) + u"字节,总计发送数据:" + Number(total) +
               u"字节 ";
    }
    return u" current sended:" + Number(thisTime) + u" bytes,total sended:" + Number(total) +
           u" bytes ";
}

// Adds to the 32-bit running total; past 2^31 bytes it wraps as the program's counter does.
int32_t AddToTotal(int32_t count) {
    std::lock_guard lock(LinkSettingsMutex());
    LinkState &link = Link();
    // The sum is made in uint32_t because signed overflow is undefined: 2147483647 + 1 becomes
    // -2147483648.
    link.totalSent =
        static_cast<int32_t>(static_cast<uint32_t>(link.totalSent) + static_cast<uint32_t>(count));
    return link.totalSent;
}

// The block is added before the text is built, so the total shown includes it.
void Succeeded(const std::u16string &prefix, int32_t count) {
    int32_t total = AddToTotal(count);
    SetStatusText(prefix + CounterLine(count, total));
}

// The failure text of a failed send on the link of that kind.
std::u16string SendFailedText(const LinkState &settings) {
    switch (settings.portKind) {
        case PortKind::LPT:
            return settings.lptName + Pick(u"数据发送失败!请检测连接是否无误！",
                                           u" send data failed!,please detect connection!");
        case PortKind::COM:
            return settings.comName + Pick(u"发送数据失败！", u" send data failed!");
        case PortKind::USB:
            return Pick(u"USB：发送数据失败!", u"USB：send data failed!");
        case PortKind::NET:
            return Pick(u"NET:发送数据失败", u"Network send data failed");
    }
    // Reached only when portKind is none of the four kinds above; the failure text is then empty.
    return {};
}

// A stopped send: the link of its kind is closed (a serial port drops what it had not
// sent yet) and the failure says it was cancelled.
bool Cancelled(const LinkState &settings) {
    // The kind comes from the settings the send went by, not from the shared link, so the link
    // that was really in use is closed. The result is false in every case, so that callers can
    // return it directly.
    LinkState &link = Link();
    switch (settings.portKind) {
        case PortKind::LPT:
            CloseDevice(link.parallelHandle);
            break;
        case PortKind::COM:
            // Discarding needs an open handle, so it has to come before the close.
            if (link.serialHandle != kInvalidHandle) {
                DiscardSerialOutput(link.serialHandle);
            }
            CloseSerialDevice(link.serialHandle);
            break;
        case PortKind::USB:
            CloseDevice(link.usbHandle);
            break;
        case PortKind::NET:
            CloseLinkSocket(link.printerSocket);
            break;
    }
    SetStatusText(SendFailedText(settings) + Pick(u"（已取消）", u" (cancelled)"));
    return false;
}

bool Send(const uint8_t *bytes, int32_t length, CurrentSend &send) {
    // A control cancelled earlier has already raised the stop fd in CurrentSend's constructor, so
    // the send ends here before a port is opened. No settings have been filled in yet, so the
    // current ones name the link.
    if (send.Stopped()) {
        return Cancelled(LinkSettings());
    }
    // What the opening went by is what is written to, whatever changes meanwhile.
    LinkState settings;
    bool stopped = false;
    // A stop and a plain failure come back separately: a stop goes through Cancelled, while a
    // plain failure returns false and leaves the status as the opening left it.
    const bool opened = OpenPrinterPortForSend(send, settings, stopped);
    if (stopped) {
        return Cancelled(settings);
    }
    if (!opened) {
        return false;
    }
    LinkState &link = Link();
    send.ReportSent(0);
    // The callback passes written on as the count from the start of the block, not as the size of
    // one piece. It holds send by reference, which is sound because send belongs to SendToPrinter
    // and outlives the watch.
    const WriteWatch watch{send.StopFd(),
                           [&send](size_t written) { send.ReportSent(int64_t(written)); }};
    int32_t written = 0;
    switch (settings.portKind) {
        case PortKind::LPT:
            // The count reported is written, not length: a parallel write cut short by its
            // time-out still returns true with fewer bytes.
            if (WriteParallel(link.parallelHandle, bytes, length, written, watch)) {
                Succeeded(settings.lptName + Pick(u"发送数据成功!", u" send data successfully!"),
                          written);
                return true;
            }
            // The stop is looked at only after a failed write, so a block that went out whole
            // counts as sent even if a cancel arrived at the last moment.
            if (send.Stopped()) {
                return Cancelled(settings);
            }
            // The parallel handle stays open after a plain failure, whereas the serial, USB and
            // network branches close theirs.
            SetStatusText(SendFailedText(settings));
            return false;
        case PortKind::COM:
            if (WriteSerial(link.serialHandle, bytes, length, written, watch)) {
                Succeeded(settings.comName +
                              Pick(u"数据已发送!如打印机未动作,请检测连接是否无误！",
                                   u" has been sent the data,if the printer is no action,please "
                                   u"detect connection!"),
                          written);
                return true;
            }
            if (send.Stopped()) {
                return Cancelled(settings);
            }
            SetStatusText(SendFailedText(settings));
            CloseSerialDevice(link.serialHandle);
            return false;
        case PortKind::USB:
            // Done here because WriteUsb does not purge by itself, as WriteParallel and
            // WriteSerial do.
            PurgeDevice(link.usbHandle);
            if (WriteUsb(link.usbHandle, bytes, length, written, watch)) {
                Succeeded(Pick(u"USB：发送数据成功!", u"USB：send data successfully!"), written);
                return true;
            }
            if (send.Stopped()) {
                return Cancelled(settings);
            }
            SetStatusText(SendFailedText(settings));
            CloseDevice(link.usbHandle);
            return false;
        case PortKind::NET: {
            bool sent = SocketSend(link.printerSocket, bytes, length, watch) != -1;
            if (!sent && send.Stopped()) {
                return Cancelled(settings);
            }
            if (sent) {
                // SocketSend fills in no separate count and written is still 0 here, so the whole
                // length is added to the total.
                Succeeded(Pick(u"NET:发送数据成功!", u"Network send data successfully"), length);
            } else {
                CloseLinkSocket(link.printerSocket);
                SetStatusText(SendFailedText(settings));
                // A cancel during these 50 ms ends the send before a new connection is tried.
                if (!SleepUnlessWoken(send.StopFd(), int(kPauseBeforeReconnect.count()))) {
                    return Cancelled(settings);
                }
                // The block goes once more on a new connection, but the send still counts
                // as failed: the status says so first, then what the reconnection did,
                // so that it never reads as a plain success.
                LinkState reconnection;
                // The new opening fills a settings object of its own, so that settings still
                // describes the first attempt if Cancelled needs it.
                const bool reconnected = OpenPrinterPortForSend(send, reconnection, stopped);
                if (stopped) {
                    return Cancelled(settings);
                }
                std::u16string status = Pick(u"NET:发送数据失败。", u"Network send data failed. ");
                // Has to be read before SetStatusText below replaces it.
                status += StatusText();
                if (reconnected) {
                    // The whole block goes again from its first byte. Succeeded is not called for
                    // it, so these bytes are not added to the total, and sent stays false whatever
                    // the outcome.
                    const bool resent = SocketSend(link.printerSocket, bytes, length, watch) != -1;
                    if (!resent && send.Stopped()) {
                        return Cancelled(settings);
                    }
                    status += resent
                                  ? Pick(u" 数据已重新发送一次,打印机可能收到了两次开头部分。",
                                         u" The block was sent once more; the printer may "
                                         u"have received its start twice.")
                                  : Pick(u" 重新发送也失败了。", u" Sending it again failed too.");
                }
                SetStatusText(std::move(status));
            }
            // Follows a success and a plain failure alike. A stop shortens the pause but no longer
            // changes the result, which is settled by now.
            SleepUnlessWoken(send.StopFd(), int(kPauseAfterNetworkSend.count()));
            return sent;
        }
    }
    return false;
}

}  // namespace

bool SendToPrinter(const uint8_t *bytes, int32_t length, SendControl *control) {
    // A control passed in takes precedence over the thread's. If neither exists the pointer stays
    // null, which CurrentSend accepts.
    if (control == nullptr) {
        control = ThisThreadSendControl();
    }
    LinkOperation operation;
    // Declared after the LinkOperation so that it is destroyed first: the activity and the stop fd
    // are cleared while the link operation still lasts.
    CurrentSend send(control, length);
    return Send(bytes, length, send);
}

bool WriteParallel(int handle, const uint8_t *bytes, int32_t length, int32_t &written,
                   const WriteWatch &watch) {
    written = 0;
    // A negative length must be turned away before the cast to size_t below, which would make an
    // enormous size of it.
    if (handle == kInvalidHandle || length < 0) {
        return false;
    }
    PurgeDevice(handle);
    size_t done = 0;
    // The time allowed grows by one millisecond per byte: 1000 bytes get 1000 ms plus the
    // constant. The sum is made in 64 bits, so a length near the int32_t limit does not overflow
    // it.
    bool ok = WriteWithin(handle, bytes, static_cast<size_t>(length), done,
                          int64_t{length} + kParallelWriteConstantMilliseconds, watch);
    written = static_cast<int32_t>(done);
    // A write that runs into its time-out part-way has written what it could, and that
    // counts; one that got nothing out failed.
    if (!ok && errno == ETIMEDOUT && done > 0) {
        return true;
    }
    return ok;
}

bool WriteSerial(int handle, const uint8_t *bytes, int32_t length, int32_t &written,
                 const WriteWatch &watch) {
    written = 0;
    if (length < 0) {
        return false;
    }
    PurgeDevice(handle);
    size_t done = 0;
    bool ok = WriteAll(handle, bytes, static_cast<size_t>(length), done, watch);
    // Return when the block has left the port, as the program's writes do.
    if (ok && !DrainSerial(handle, watch.stopFd) && errno == ECANCELED) {
        // Only a cancelled drain turns a complete write into a failure; any other drain error is
        // passed over. written still gives the bytes handed to the port.
        ok = false;
    }
    written = static_cast<int32_t>(done);
    return ok;
}

bool WriteUsb(int handle, const uint8_t *bytes, int32_t length, int32_t &written,
              const WriteWatch &watch) {
    written = 0;
    if (handle == kInvalidHandle || length < 0) {
        return false;
    }
    size_t done = 0;
    // There is no allowance for a write that ended part-way, as WriteParallel has; written tells
    // the caller how far it came.
    bool ok = WriteAll(handle, bytes, static_cast<size_t>(length), done, watch);
    written = static_cast<int32_t>(done);
    return ok;
}

int SocketSend(int socket, const uint8_t *bytes, int32_t length, const WriteWatch &watch) {
    if (length < 0) {
        return -1;
    }
    int64_t sent =
        SendAll(socket, bytes, static_cast<size_t>(length), kSendStallMilliseconds, watch);
    // Any negative result becomes -1, the one value that Send tests for.
    return sent < 0 ? -1 : static_cast<int>(sent);
}

int SocketReceive(int socket, uint8_t *buffer, int32_t size) {
    // As in SocketSend, a negative size would turn into a huge size_t.
    if (size < 0) {
        return -1;
    }
    return static_cast<int>(ReceiveSome(socket, buffer, static_cast<size_t>(size)));
}
