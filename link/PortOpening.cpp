/*
 * Opens, reuses and closes the printer link over parallel, serial, USB and network ports, and
 * holds the functions that read and change its settings. An opening takes a snapshot of the
 * settings, then works on the handles in Link() while the link is held; the settings lock is taken
 * only briefly inside that hold. Closings and changes to an open device go through WhenLinkIsFree,
 * so they never cut into a running operation. Network connections run through one retry loop,
 * which can be stopped through a descriptor and tells an observer of failed attempts.
 */
#include "link/Link.h"

#include "link/CurrentSend.h"
#include "link/LinkLocks.h"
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

// The observer is copied under the lock and called outside it, so it may itself call
// SetConnectAttemptObserver without a deadlock, and a slow observer does not hold up other
// threads.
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
    // Checks the open descriptor rather than the path, so the answer is about the very object that
    // will be written to.
    struct stat info {};
    return fstat(fd, &info) == 0 && (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode));
}

// Ends an attempt whose socket could not be prepared. The socket is closed and marked invalid, so
// the caller is left with nothing to release.
int FailSetUp(int &socket) {
    CloseSocket(socket);
    socket = kInvalidHandle;
    return -2;
}

}  // namespace

namespace {

// The fields of LinkState that are settings, as opposed to handles and sockets.
void CopySettings(const LinkState &from, LinkState &to) {
    // Copied field by field because assigning the whole struct in ChangeLinkSettings would
    // overwrite the live handles. A new setting must be added here too: otherwise LinkSettings
    // returns its default and changes made through ChangeLinkSettings are lost.
    to.portKind = from.portKind;
    to.lptName = from.lptName;
    to.comName = from.comName;
    to.baudRate = from.baudRate;
    to.dataBits = from.dataBits;
    to.parity = from.parity;
    to.stopBits = from.stopBits;
    to.flowControl = from.flowControl;
    to.printerIp = from.printerIp;
    to.printerPort = from.printerPort;
    to.monitorIp = from.monitorIp;
    to.monitorPort = from.monitorPort;
    to.defaultMonitorIp = from.defaultMonitorIp;
    to.connectTimeout = from.connectTimeout;
    to.totalSent = from.totalSent;
    to.panelPrinterIp = from.panelPrinterIp;
}

const char16_t *NetConnectionFailedText() {
    return Pick(
        u"NET:连接失败!,如果确认当前打印机IP正确、网线接口等连接完好,"
        u"且重启打印机后仍然连接失败，可尝试加大超时!",
        u"Network connection failed! If to confirm the current printer IP is "
        u"correct, the cable interface connected, and restart the printer after the "
        u"connection fails, you can try to increase timeout");
}

// The caller holds the link. send is set for the opening of a send.
bool OpenTheLink(CurrentSend *send, LinkState &settings, bool &stopped) {
    stopped = false;
    LinkState &link = Link();
    // From here on the snapshot is used, so the settings lock is not held while a device or the
    // printer is waited for.
    settings = LinkSettings();
    switch (settings.portKind) {
        case PortKind::LPT:
            // A handle already open is reused without comparing it with the settings. A new port
            // name therefore takes effect only after the old handle has been closed; the serial
            // and USB cases work the same way.
            if (link.parallelHandle != kInvalidHandle) {
                return true;
            }
            link.parallelHandle = OpenParallelPort(settings.lptName);
            if (link.parallelHandle != kInvalidHandle) {
                return true;
            }
            SetStatusText(
                settings.lptName +
                Pick(u"无效,请重新选择并口!", u" is invalid,Please re-select the parallel port!") +
                LastOpeningFailureText());
            return false;
        case PortKind::COM:
            if (link.serialHandle != kInvalidHandle) {
                return true;
            }
            link.serialHandle =
                OpenSerialPort(settings.comName, settings.baudRate, settings.flowControl);
            if (link.serialHandle != kInvalidHandle) {
                return true;
            }
            SetStatusText(
                settings.comName +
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
        case PortKind::NET: {
            // A network link is never reused: every opening connects afresh.
            CloseLinkSocket(link.printerSocket);
            uint32_t ip = 0;
            {
                // Copies the address from the main window's field into the live settings and into
                // a local. The connection and its progress reports use the local, since the
                // snapshot was taken before this copy.
                std::lock_guard lock(LinkSettingsMutex());
                ip = link.printerIp = link.panelPrinterIp;
            }
            int connected = 0;
            if (send == nullptr) {
                connected = ConnectWithTimeout(link.printerSocket, ip, settings.printerPort,
                                               settings.connectTimeout);
            } else {
                connected =
                    ConnectWithTimeout(link.printerSocket, ip, settings.printerPort,
                                       settings.connectTimeout, send->StopFd(), [&](int attempt) {
                                           // Attempts count from 1, so the first report reads 1 of
                                           // kConnectAttempts.
                                           SendProgress progress;
                                           progress.stage = SendProgress::Stage::Connecting;
                                           progress.attempt = attempt;
                                           progress.attempts = kConnectAttempts;
                                           progress.timeout = settings.connectTimeout;
                                           progress.ip = ip;
                                           progress.port = settings.printerPort;
                                           send->Report(progress);
                                       });
            }
            if (connected == 1) {
                SetStatusText(Pick(u"网口:连接成功!", u"Network connection successfully!"));
                return true;
            }
            // A stop is not a failure of the network: the status text is left alone and stopped
            // tells the caller why false came back.
            if (connected == kConnectStopped) {
                stopped = true;
                return false;
            }
            SetStatusText(NetConnectionFailedText());
            return false;
        }
    }
    return true;
}

// Must run with the link held, which WhenLinkIsFree sees to. The same holds for ClosePortNow.
void CloseAllPortsNow() {
    LinkState &link = Link();
    CloseSerialDevice(link.serialHandle);
    CloseDevice(link.parallelHandle);
    CloseDevice(link.usbHandle);
    CloseLinkSocket(link.printerSocket);
}

void ClosePortNow(PortKind kind) {
    LinkState &link = Link();
    switch (kind) {
        case PortKind::LPT:
            CloseDevice(link.parallelHandle);
            return;
        case PortKind::COM:
            CloseSerialDevice(link.serialHandle);
            return;
        case PortKind::USB:
            CloseDevice(link.usbHandle);
            return;
        case PortKind::NET:
            CloseLinkSocket(link.printerSocket);
            return;
    }
}

}  // namespace

// The handles and the printer socket in the result stay kInvalidHandle, as they are guarded by the
// link and not by this lock. The monitor socket is copied because the settings lock guards it.
LinkState LinkSettings() {
    LinkState settings;
    std::lock_guard lock(LinkSettingsMutex());
    CopySettings(Link(), settings);
    settings.monitorSocket = Link().monitorSocket;
    return settings;
}

// change works on a copy, and only settings are copied back: handles and sockets it sets are
// dropped, and if it throws nothing changes. It runs under a mutex that is not recursive, so it
// must not call LinkSettings or ChangeLinkSettings.
void ChangeLinkSettings(const std::function<void(LinkState &settings)> &change) {
    std::lock_guard lock(LinkSettingsMutex());
    LinkState settings;
    CopySettings(Link(), settings);
    change(settings);
    CopySettings(settings, Link());
}

bool OpenPrinterPort() {
    LinkOperation operation;
    LinkState settings;
    bool stopped = false;
    return OpenTheLink(nullptr, settings, stopped);
}

// Takes no hold of its own: the caller must have a LinkOperation open, so that the opening and the
// writing that follows form one operation. On return settings holds the snapshot the opening
// worked with.
bool OpenPrinterPortForSend(CurrentSend &send, LinkState &settings, bool &stopped) {
    return OpenTheLink(&send, settings, stopped);
}

// May return before anything is closed: if another thread holds the link, or this thread is inside
// an operation, the closing runs when that operation ends.
void CloseAllPorts() {
    WhenLinkIsFree(CloseAllPortsNow);
}

void ClosePort(PortKind kind) {
    WhenLinkIsFree([kind] { ClosePortNow(kind); });
}

// The setting changes at once, so a later opening uses the new rate. A port that is already open
// is adjusted when the link is free, and its handle is looked up only then because it may have
// been closed meanwhile.
void ChangeBaudRate(uint32_t baudRate) {
    ChangeLinkSettings([baudRate](LinkState &settings) { settings.baudRate = baudRate; });
    WhenLinkIsFree([baudRate] {
        if (Link().serialHandle != kInvalidHandle) {
            SetSerialSpeed(Link().serialHandle, baudRate);
        }
    });
}

// Acts only on an open serial port and leaves the flowControl setting as it is.
void ApplyFlowControl(int position) {
    WhenLinkIsFree([position] {
        if (Link().serialHandle != kInvalidHandle) {
            ApplySerialFlowPosition(Link().serialHandle, position);
        }
    });
}

// The old port is closed before the new one is opened, so choosing the same device again does not
// meet its own open handle. The name is stored even when the opening fails, and later openings
// then try that name.
bool ChooseParallelPort(const std::u16string &name) {
    LinkOperation operation;
    LinkState &link = Link();
    CloseDevice(link.parallelHandle);
    ChangeLinkSettings([&name](LinkState &settings) { settings.lptName = name; });
    link.parallelHandle = OpenParallelPort(name);
    return link.parallelHandle != kInvalidHandle;
}

bool ReopenUsbPrinter() {
    // One USB handle at most: a printer already open is let go for the new opening.
    LinkOperation operation;
    LinkState &link = Link();
    CloseDevice(link.usbHandle);
    link.usbHandle = OpenUsbPrinter();
    return link.usbHandle != kInvalidHandle;
}

void OpenUsbPrinterIfClosed() {
    LinkOperation operation;
    LinkState &link = Link();
    if (link.usbHandle == kInvalidHandle) {
        link.usbHandle = OpenUsbPrinter();
    }
}

// Waits for an operation on another thread to end. Taking the link also runs work left for later,
// so a closing asked for earlier is already reflected in the answer.
bool PortIsOpen(PortKind kind) {
    LinkOperation operation;
    const LinkState &link = Link();
    switch (kind) {
        case PortKind::LPT:
            return link.parallelHandle != kInvalidHandle;
        case PortKind::COM:
            return link.serialHandle != kInvalidHandle;
        case PortKind::USB:
            return link.usbHandle != kInvalidHandle;
        case PortKind::NET:
            return link.printerSocket != kInvalidHandle;
    }
    return false;
}

// Takes ownership of an already connected socket and closes the one held before. The socket passed
// in must not be the one already kept, which would be closed here.
void KeepPrinterConnection(int socket) {
    LinkOperation operation;
    CloseLinkSocket(Link().printerSocket);
    Link().printerSocket = socket;
}

void SetMonitorSocket(int socket) {
    std::lock_guard lock(LinkSettingsMutex());
    Link().monitorSocket = socket;
}

// Needs only the settings lock, so it does not wait for a send that holds the link.
void CloseMonitorSocket() {
    std::lock_guard lock(LinkSettingsMutex());
    CloseLinkSocket(Link().monitorSocket);
}

// Returns -1 when there is nothing to close. Marking the socket invalid makes a second call
// harmless; otherwise it could close a descriptor that the system has since given the same number.
int CloseLinkSocket(int &socket) {
    if (socket == kInvalidHandle) {
        return -1;
    }
    int result = CloseSocket(socket);
    socket = kInvalidHandle;
    return result;
}

// The rate and flow control come from the arguments, the rest of the framing from the settings.
int OpenSerialPort(const std::u16string &name, uint32_t baudRate, bool flowControl) {
    ClearOpeningFailure();
    const std::string path = ResolvePortName(name);
    // A name without a device leaves the failure record cleared, so no cause is added to the
    // status text.
    if (path.empty()) {
        return kInvalidHandle;
    }
    const LinkState settings = LinkSettings();
    SerialLine line;
    line.baudRate = baudRate;
    line.dataBits = settings.dataBits;
    line.parity = static_cast<uint8_t>(settings.parity);
    line.stopBits = static_cast<uint8_t>(settings.stopBits);
    line.hardwareFlow = flowControl;
    uint32_t framing = 0;
    // The framing is checked before the device is touched, so an impossible combination is
    // reported as such and not as a refusal by the system.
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
    ClearOpeningFailure();
    const std::string path = ResolvePortName(name);
    if (path.empty()) {
        return kInvalidHandle;
    }
    int fd = OpenWriteOnlyDevice(path);
    // Opening a directory for writing fails with EISDIR. It is recorded like any other path that
    // is not a port, instead of as a system error.
    if (fd < 0 && errno == EISDIR) {
        RecordNotAPortFailure(path);
        return kInvalidHandle;
    }
    if (fd < 0) {
        RecordSystemOpeningFailure(path, errno, false);
        return kInvalidHandle;
    }
    // The kind of file can be checked only after opening, so an unsuitable descriptor has to be
    // closed again here.
    if (!IsParallelTarget(fd)) {
        CloseDevice(fd);
        RecordNotAPortFailure(path);
        return kInvalidHandle;
    }
    return fd;
}

int OpenUsbPrinter() {
    ClearOpeningFailure();
    int fd = OpenChosenUsbPrinter();
    return fd < 0 ? kInvalidHandle : fd;
}

int ConnectWithTimeout(int &socket, uint32_t ip, uint16_t port, Timeout timeout) {
    return ConnectWithTimeout(socket, ip, port, timeout, -1);
}

int ConnectWithTimeout(int &socket, uint32_t ip, uint16_t port, Timeout timeout,
                       SendControl &control) {
    // The callback captures by reference, which holds because it is called only while this call is
    // running.
    const int result =
        ConnectWithTimeout(socket, ip, port, timeout, control.StopFd(), [&](int attempt) {
            SendProgress progress;
            progress.stage = SendProgress::Stage::Connecting;
            progress.attempt = attempt;
            progress.attempts = kConnectAttempts;
            progress.timeout = timeout;
            progress.ip = ip;
            progress.port = port;
            control.Report(progress);
        });
    // Reporting is ended for every result: success, failure and stop alike.
    control.EndReport();
    return result;
}

// Returns 1 when connected, -1 when no socket could be created, -2 when it could not be set up, -3
// when the last attempt timed out, -4 when it failed otherwise, and kConnectStopped after a stop.
// Only -3 and -4 come after retries; the others end the loop at once. Unless the result is 1,
// socket is left as kInvalidHandle.
int ConnectWithTimeout(int &socket, uint32_t ip, uint16_t port, Timeout timeout, int stopFd,
                       const std::function<void(int attempt)> &beforeAttempt) {
    // Widened to 64 bits before multiplying: 3000 seconds are 3,000,000,000 microseconds, more
    // than an int32_t holds. A negative total becomes 0.
    const int64_t waitMicroseconds =
        std::max<int64_t>(0, int64_t{timeout.seconds} * 1000000 + timeout.microseconds);
    int attempts = 0;
    for (;;) {
        if (beforeAttempt) {
            beforeAttempt(attempts + 1);
        }
        // Each attempt gets a new socket, since the one before was closed after its failure. The
        // caller must have closed any earlier socket, as the variable is overwritten.
        socket = CreateTcpSocket();
        if (socket < 0) {
            socket = kInvalidHandle;
            return -1;
        }
        // Without non-blocking mode the connect itself would wait for as long as the system likes,
        // and neither the timeout nor a stop could end it.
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
        // Stands for any failure other than a timeout, which sets -3 below.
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
        // The socket is released before the observer is told, so nothing stays open while the
        // observer runs or during the pause.
        CloseSocket(socket);
        socket = kInvalidHandle;
        ++attempts;
        ReportFailedAttempt(attempts, result);
        if (attempts >= kConnectAttempts) {
            return result;
        }
        // The pause comes only between attempts, never after the last. A stop during it returns
        // with the socket already closed.
        if (!SleepUnlessWoken(stopFd, static_cast<int>(kPauseBetweenAttempts.count()))) {
            return kConnectStopped;
        }
        // Forgets the cached hardware address, so the next attempt looks it up again, for instance
        // after the printer was exchanged.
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

UsbPrinterNotices::UsbPrinterNotices(std::unique_ptr<UsbPrinterWatcher> watcher)
    : watcher_(std::move(watcher)) {}

// Defined here because deleting through the unique_ptr needs the complete UsbPrinterWatcher type.
UsbPrinterNotices::~UsbPrinterNotices() = default;

int UsbPrinterNotices::fd() const {
    return watcher_->fd();
}

std::vector<UsbPrinterChange> UsbPrinterNotices::readChanges() {
    return watcher_->readChanges();
}

// Returns null when the watcher has no usable descriptor, so callers must check before using fd().
std::unique_ptr<UsbPrinterNotices> RegisterUsbPrinterNotifications() {
    auto watcher = std::make_unique<UsbPrinterWatcher>();
    if (watcher->fd() < 0) {
        return nullptr;
    }
    return std::make_unique<UsbPrinterNotices>(std::move(watcher));
}

// An empty function turns the reports off. A report that has already copied the old observer may
// still call it after this returns, so what it captures must outlive that call.
void SetConnectAttemptObserver(std::function<void(int attempt, int result)> observer) {
    std::lock_guard lock(ObserverMutex());
    Observer() = std::move(observer);
}
