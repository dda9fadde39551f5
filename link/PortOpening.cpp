#include "link/Link.h"

#include "link/OpeningFailure.h"
#include "link/PortNames.h"
#include "link/StatusText.h"
#include "link/UsbPrinterChoice.h"
#include "platform/DeviceFiles.h"
#include "platform/Neighbours.h"
#include "platform/SerialDevice.h"
#include "platform/Sockets.h"
#include "platform/UsbPrinters.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>

namespace {

constexpr int kConnectAttempts = 3;
constexpr auto kPauseBetweenAttempts = std::chrono::milliseconds(500);
constexpr int kKeepAliveIdleSeconds = 2;
// The program asks for a probe every 100 ms; Linux counts in whole seconds.
constexpr int kKeepAliveIntervalSeconds = 1;

std::mutex &ObserverMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void(int, int)> &Observer() {
    static std::function<void(int, int)> observer;
    return observer;
}

void ReportFailedAttempt(int attempt, int result) {
    std::function<void(int, int)> observer;
    {
        std::lock_guard lock(ObserverMutex());
        observer = Observer();
    }
    if (observer) {
        observer(attempt, result);
    }
}

// A parallel port is a character device, and a FIFO stands in for one; an ordinary file
// would be overwritten from its first byte and a send to it reported as printed.
bool IsParallelTarget(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode));
}

int FailSetUp(int &socket) {
    CloseSocket(socket);
    socket = kInvalidHandle;
    return -2;
}

}  // namespace

bool OpenPrinterPort() {
    std::lock_guard lock(LinkMutex());
    LinkState &link = Link();
    switch (link.portKind) {
        case PortKind::LPT:
            if (link.parallelHandle != kInvalidHandle) {
                return true;
            }
            link.parallelHandle = OpenParallelPort(link.lptName);
            if (link.parallelHandle != kInvalidHandle) {
                return true;
            }
            SetStatusText(
                link.lptName +
                Pick(u"无效,请重新选择并口!", u" is invalid,Please re-select the parallel port!") +
                LastOpeningFailureText());
            return false;
        case PortKind::COM:
            if (link.serialHandle != kInvalidHandle) {
                return true;
            }
            link.serialHandle = OpenSerialPort(link.comName, link.baudRate, link.flowControl);
            if (link.serialHandle != kInvalidHandle) {
                return true;
            }
            SetStatusText(
                link.comName +
                Pick(u"无效,请重新选择COM口!", u" is invalid,Please re-select the serial port!") +
                LastOpeningFailureText());
            return false;
        case PortKind::USB:
            if (link.usbHandle != kInvalidHandle) {
                return true;
            }
            link.usbHandle = OpenUsbPrinter();
            if (link.usbHandle != kInvalidHandle) {
                return true;
            }
            SetStatusText(Pick(u"USB：打开失败!请重新插拔USB或上电!",
                               u"USB：Failed to open and re-plug the USB or power-on!") +
                          LastOpeningFailureText());
            return false;
        case PortKind::NET:
            // A network link is never reused: every opening connects afresh.
            CloseLinkSocket(link.printerSocket);
            link.printerIp = link.panelPrinterIp;
            if (ConnectWithTimeout(link.printerSocket, link.printerIp, link.printerPort,
                                   link.connectTimeout) == 1) {
                SetStatusText(Pick(u"网口:连接成功!", u"Network connection successfully!"));
                return true;
            }
            SetStatusText(
                Pick(u"NET:连接失败!,如果确认当前打印机IP正确、网线接口等连接完好,"
                     u"且重启打印机后仍然连接失败，可尝试加大超时!",
                     u"Network connection failed! If to confirm the current printer IP is "
                     u"correct, the cable interface connected, and restart the printer after the "
                     u"connection fails, you can try to increase timeout"));
            return false;
    }
    return true;
}

void CloseAllPorts() {
    std::lock_guard lock(LinkMutex());
    LinkState &link = Link();
    CloseSerialDevice(link.serialHandle);
    CloseDevice(link.parallelHandle);
    CloseDevice(link.usbHandle);
    CloseLinkSocket(link.printerSocket);
}

int CloseLinkSocket(int &socket) {
    std::lock_guard lock(LinkMutex());
    if (socket == kInvalidHandle) {
        return -1;
    }
    int result = CloseSocket(socket);
    socket = kInvalidHandle;
    return result;
}

int OpenSerialPort(const std::u16string &name, uint32_t baudRate, bool flowControl) {
    std::lock_guard lock(LinkMutex());
    ClearOpeningFailure();
    const std::string path = ResolvePortName(name);
    if (path.empty()) {
        return kInvalidHandle;
    }
    const LinkState &link = Link();
    SerialLine line;
    line.baudRate = baudRate;
    line.dataBits = link.dataBits;
    line.parity = static_cast<uint8_t>(link.parity);
    line.stopBits = static_cast<uint8_t>(link.stopBits);
    line.hardwareFlow = flowControl;
    uint32_t framing = 0;
    if (!SerialFramingFlags(line, framing)) {
        RecordFramingFailure(path, line.dataBits);
        return kInvalidHandle;
    }
    int fd = OpenSerialDevice(path, line);
    if (fd < 0) {
        RecordSystemOpeningFailure(path, errno, true);
        return kInvalidHandle;
    }
    return fd;
}

int OpenParallelPort(const std::u16string &name) {
    std::lock_guard lock(LinkMutex());
    ClearOpeningFailure();
    const std::string path = ResolvePortName(name);
    if (path.empty()) {
        return kInvalidHandle;
    }
    int fd = OpenWriteOnlyDevice(path);
    if (fd < 0 && errno == EISDIR) {
        RecordNotAPortFailure(path);
        return kInvalidHandle;
    }
    if (fd < 0) {
        RecordSystemOpeningFailure(path, errno, false);
        return kInvalidHandle;
    }
    if (!IsParallelTarget(fd)) {
        CloseDevice(fd);
        RecordNotAPortFailure(path);
        return kInvalidHandle;
    }
    return fd;
}

int OpenUsbPrinter() {
    std::lock_guard lock(LinkMutex());
    ClearOpeningFailure();
    int fd = OpenChosenUsbPrinter();
    return fd < 0 ? kInvalidHandle : fd;
}

int ConnectWithTimeout(int &socket, uint32_t ip, uint16_t port, Timeout timeout) {
    return ConnectWithTimeout(socket, ip, port, timeout, -1);
}

int ConnectWithTimeout(int &socket, uint32_t ip, uint16_t port, Timeout timeout, int stopFd) {
    const int64_t waitMicroseconds =
        std::max<int64_t>(0, int64_t{timeout.seconds} * 1000000 + timeout.microseconds);
    int attempts = 0;
    for (;;) {
        socket = CreateTcpSocket();
        if (socket < 0) {
            socket = kInvalidHandle;
            return -1;
        }
        if (!SetSocketBlocking(socket, false)) {
            std::fputs("\nioctlsocket", stderr);
            return FailSetUp(socket);
        }
        if (!EnableKeepAlive(socket)) {
            std::fprintf(stderr, "setsockopt , %d\n", -1);
            return FailSetUp(socket);
        }
        if (!SetKeepAliveTiming(socket, kKeepAliveIdleSeconds, kKeepAliveIntervalSeconds)) {
            return FailSetUp(socket);
        }
        int result = -4;
        switch (StartConnect(socket, ip, port)) {
            case ConnectStart::Connected:
                SetSocketBlocking(socket, true);
                return 1;
            case ConnectStart::Pending:
                switch (WaitConnected(socket, waitMicroseconds, stopFd)) {
                    case ConnectWait::Connected:
                        return 1;
                    case ConnectWait::TimedOut:
                        result = -3;
                        break;
                    case ConnectWait::Failed:
                        break;
                    case ConnectWait::Interrupted:
                        CloseSocket(socket);
                        socket = kInvalidHandle;
                        return kConnectStopped;
                }
                break;
            case ConnectStart::Failed:
                break;
        }
        CloseSocket(socket);
        socket = kInvalidHandle;
        ++attempts;
        ReportFailedAttempt(attempts, result);
        if (attempts >= kConnectAttempts) {
            return result;
        }
        if (!SleepUnlessWoken(stopFd, static_cast<int>(kPauseBetweenAttempts.count()))) {
            return kConnectStopped;
        }
        FlushArpEntries(ip);
    }
}

void FlushArpEntries(uint32_t ip) {
    FlushNeighbourEntries(ip);
}

// Sockets need no start-up on Linux.
bool StartSockets() {
    return true;
}

std::unique_ptr<UsbPrinterWatcher> RegisterUsbPrinterNotifications() {
    auto watcher = std::make_unique<UsbPrinterWatcher>();
    if (watcher->fd() < 0) {
        return nullptr;
    }
    return watcher;
}

void SetConnectAttemptObserver(std::function<void(int attempt, int result)> observer) {
    std::lock_guard lock(ObserverMutex());
    Observer() = std::move(observer);
}
