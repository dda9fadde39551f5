#include "link/Link.h"

#include "link/StatusText.h"
#include "platform/DeviceFiles.h"
#include "platform/SerialDevice.h"
#include "platform/Sockets.h"

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr auto kPauseBeforeReconnect = std::chrono::milliseconds(50);
constexpr auto kPauseAfterNetworkSend = std::chrono::milliseconds(25);

std::mutex &CursorMutex() {
    static std::mutex mutex;
    return mutex;
}

WaitCursorHook &CursorHook() {
    static WaitCursorHook hook;
    return hook;
}

// Shows the window layer's wait cursor for the length of one send.
class WaitCursor {
  public:
    WaitCursor() {
        {
            std::lock_guard lock(CursorMutex());
            hook_ = CursorHook();
        }
        if (hook_.show) {
            hook_.show();
        }
    }
    ~WaitCursor() {
        if (hook_.restore) {
            hook_.restore();
        }
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

  private:
    WaitCursorHook hook_;
};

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
    LinkState &link = Link();
    link.totalSent =
        static_cast<int32_t>(static_cast<uint32_t>(link.totalSent) + static_cast<uint32_t>(count));
    return link.totalSent;
}

void Succeeded(const std::u16string &prefix, int32_t count) {
    int32_t total = AddToTotal(count);
    SetStatusText(prefix + CounterLine(count, total));
}

}  // namespace

bool SendToPrinter(const uint8_t *bytes, int32_t length) {
    WaitCursor cursor;
    std::lock_guard lock(LinkMutex());
    if (!OpenPrinterPort()) {
        return false;
    }
    LinkState &link = Link();
    int32_t written = 0;
    switch (link.portKind) {
        case PortKind::LPT:
            if (WriteParallel(link.parallelHandle, bytes, length, written)) {
                Succeeded(link.lptName + Pick(u"发送数据成功!", u" send data successfully!"),
                          written);
                return true;
            }
            SetStatusText(link.lptName + Pick(u"数据发送失败!请检测连接是否无误！",
                                              u" send data failed!,please detect connection!"));
            return false;
        case PortKind::COM:
            if (WriteSerial(link.serialHandle, bytes, length, written)) {
                Succeeded(link.comName +
                              Pick(u"数据已发送!如打印机未动作,请检测连接是否无误！",
                                   u" has been sent the data,if the printer is no action,please "
                                   u"detect connection!"),
                          written);
                return true;
            }
            SetStatusText(link.comName + Pick(u"发送数据失败！", u" send data failed!"));
            CloseSerialDevice(link.serialHandle);
            return false;
        case PortKind::USB:
            PurgeDevice(link.usbHandle);
            if (WriteUsb(link.usbHandle, bytes, length, written)) {
                Succeeded(Pick(u"USB：发送数据成功!", u"USB：send data successfully!"), written);
                return true;
            }
            SetStatusText(Pick(u"USB：发送数据失败!", u"USB：send data failed!"));
            CloseDevice(link.usbHandle);
            return false;
        case PortKind::NET: {
            bool sent = SocketSend(link.printerSocket, bytes, length) != -1;
            if (sent) {
                Succeeded(Pick(u"NET:发送数据成功!", u"Network send data successfully"), length);
            } else {
                CloseLinkSocket(link.printerSocket);
                SetStatusText(Pick(u"NET:发送数据失败", u"Network send data failed"));
                std::this_thread::sleep_for(kPauseBeforeReconnect);
                // The block goes once more on a new connection, but the send still counts
                // as failed: the status says so first, then what the reconnection did,
                // so that it never reads as a plain success.
                const bool reconnected = OpenPrinterPort();
                std::u16string status = Pick(u"NET:发送数据失败。", u"Network send data failed. ");
                status += StatusText();
                if (reconnected) {
                    const bool resent = SocketSend(link.printerSocket, bytes, length) != -1;
                    status += resent
                                  ? Pick(u" 数据已重新发送一次,打印机可能收到了两次开头部分。",
                                         u" The block was sent once more; the printer may "
                                         u"have received its start twice.")
                                  : Pick(u" 重新发送也失败了。", u" Sending it again failed too.");
                }
                SetStatusText(std::move(status));
            }
            std::this_thread::sleep_for(kPauseAfterNetworkSend);
            return sent;
        }
    }
    return false;
}

bool WriteParallel(int handle, const uint8_t *bytes, int32_t length, int32_t &written) {
    written = 0;
    if (handle == kInvalidHandle || length < 0) {
        return false;
    }
    PurgeDevice(handle);
    size_t done = 0;
    bool ok = WriteWithin(handle, bytes, static_cast<size_t>(length), done,
                          int64_t{length} + kParallelWriteConstantMilliseconds);
    written = static_cast<int32_t>(done);
    return ok;
}

bool WriteSerial(int handle, const uint8_t *bytes, int32_t length, int32_t &written) {
    written = 0;
    if (length < 0) {
        return false;
    }
    PurgeDevice(handle);
    size_t done = 0;
    bool ok = WriteAll(handle, bytes, static_cast<size_t>(length), done);
    // Return when the block has left the port, as the program's writes do.
    if (ok) {
        DrainSerial(handle);
    }
    written = static_cast<int32_t>(done);
    return ok;
}

bool WriteUsb(int handle, const uint8_t *bytes, int32_t length, int32_t &written) {
    written = 0;
    if (handle == kInvalidHandle || length < 0) {
        return false;
    }
    size_t done = 0;
    bool ok = WriteAll(handle, bytes, static_cast<size_t>(length), done);
    written = static_cast<int32_t>(done);
    return ok;
}

int SocketSend(int socket, const uint8_t *bytes, int32_t length) {
    if (length < 0) {
        return -1;
    }
    int64_t sent = SendAll(socket, bytes, static_cast<size_t>(length), kSendStallMilliseconds);
    return sent < 0 ? -1 : static_cast<int>(sent);
}

int SocketReceive(int socket, uint8_t *buffer, int32_t size) {
    if (size < 0) {
        return -1;
    }
    return static_cast<int>(ReceiveSome(socket, buffer, static_cast<size_t>(size)));
}

void SetWaitCursorHook(WaitCursorHook hook) {
    std::lock_guard lock(CursorMutex());
    CursorHook() = std::move(hook);
}
