#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/LinkState.h"
#include "link/SendControl.h"
#include "platform/UsbPrinters.h"
#include "platform/WriteWatch.h"

// The printer link: the settings the windows show, opening, sending and closing. The
// link owns LinkState, its lock and its handles; nothing outside link/ touches them but
// through these functions.

// --- Settings. Every field of LinkState but the handles and the two sockets. Read and
// changed at once: these never wait for a send in progress.

// A copy of the settings; its handles and printer socket are kInvalidHandle.
LinkState LinkSettings();
// Changes the settings in one step: change gets the settings as they are and may assign
// any of their fields; handles and sockets it assigns are ignored. It must not call the
// link.
void ChangeLinkSettings(const std::function<void(LinkState &settings)> &change);

// --- Operations that never wait: done at once when the link is free, or as soon as the
// operation holding it (a send of another thread) has ended.

// Closes every link of the printer (not the monitor socket).
void CloseAllPorts();
// Closes the link of one kind; NET closes the printer socket.
void ClosePort(PortKind kind);
// The serial speed of the settings, and of the serial port if it is open.
void ChangeBaudRate(uint32_t baudRate);
// The main window's flow-control list on the open serial port (nothing when it is
// closed): 0 "None", 1 "Xon/Xoff", 2 "RTS", 3 "RTS/XonXoff".
void ApplyFlowControl(int position);

// --- Operations that wait for the link: run them off the window thread.

// Opens the link of the current PortKind when it is not open; NET connects afresh.
bool OpenPrinterPort();
// The parallel list: closes the parallel port, takes the name and opens it at once; on
// failure LastOpeningFailureText() of this thread says why.
bool ChooseParallelPort(const std::u16string &name);
// A USB printer arrived: lets go of the one open and opens the printer now.
bool ReopenUsbPrinter();
// Opens the USB printer when no USB handle is open; the outcome is kept silently.
void OpenUsbPrinterIfClosed();
// Whether the link of that kind is open now.
bool PortIsOpen(PortKind kind);
// Makes socket, connected elsewhere, the printer socket, closing the one open before.
void KeepPrinterConnection(int socket);

// --- The monitor socket, which belongs to the network status monitor alone.
void SetMonitorSocket(int socket);
void CloseMonitorSocket();

// Closes a socket of the caller's own. Returns -1 when it was already closed, otherwise
// the result of close().
int CloseLinkSocket(int &socket);

// Serial and parallel names go through ResolvePortName (link/PortNames.h); framing comes
// from the settings.
int OpenSerialPort(const std::u16string &name, uint32_t baudRate, bool flowControl);
int OpenParallelPort(const std::u16string &name);
int OpenUsbPrinter();

// Up to three attempts, 500 ms apart with FlushArpEntries between them. 1 connected,
// -1 no socket, -2 set-up failed, -3 timed out, -4 wait failed (a refused or failed
// connection counts as a failed wait). A socket connected at once is blocking, one
// connected after the wait stays non-blocking.
int ConnectWithTimeout(int &socket, uint32_t ip, uint16_t port, Timeout timeout);
// The same, stopped when stopFd is or turns readable: the wait for the connection or the
// pause between attempts ends at once, the socket is closed and kConnectStopped returned.
// beforeAttempt (when set) is told the number of each attempt (1 to kConnectAttempts)
// as it begins.
inline constexpr int kConnectStopped = -5;
inline constexpr int kConnectAttempts = 3;
int ConnectWithTimeout(int &socket, uint32_t ip, uint16_t port, Timeout timeout, int stopFd,
                       const std::function<void(int attempt)> &beforeAttempt = {});
// The same for a connection of the caller's own: each attempt is reported to control,
// which can stop it.
int ConnectWithTimeout(int &socket, uint32_t ip, uint16_t port, Timeout timeout,
                       SendControl &control);
void FlushArpEntries(uint32_t ip);
bool StartSockets();
// Notices of USB printers arriving and going, for the main window.
class UsbPrinterNotices {
  public:
    explicit UsbPrinterNotices(std::unique_ptr<UsbPrinterWatcher> watcher);
    ~UsbPrinterNotices();
    UsbPrinterNotices(const UsbPrinterNotices &) = delete;
    UsbPrinterNotices &operator=(const UsbPrinterNotices &) = delete;

    // Turns readable when there is news.
    int fd() const;
    // Never blocks; empty when nothing about printers happened.
    std::vector<UsbPrinterChange> readChanges();

  private:
    std::unique_ptr<UsbPrinterWatcher> watcher_;
};
// None when the system cannot give them.
std::unique_ptr<UsbPrinterNotices> RegisterUsbPrinterNotifications();

// Told of every failed attempt of ConnectWithTimeout on any thread: the attempt number
// (1 to 3) and what the call returns if it was the last (-3 or -4). Empty by default.
void SetConnectAttemptObserver(std::function<void(int attempt, int result)> observer);

// The one door to the printer: opens the link when needed, writes the whole block,
// counts it and leaves the outcome in StatusText. Without a control (and none set for
// the thread, see SendControlOnThisThread) it cannot be stopped and reports nothing on
// the way; with one, see link/SendControl.h.
bool SendToPrinter(const uint8_t *bytes, int32_t length, SendControl *control = nullptr);

// A parallel write may take 1 ms per byte plus this long; then what went counts.
inline constexpr int64_t kParallelWriteConstantMilliseconds = 2000;
// A network send gives up when the printer has taken nothing for this long.
inline constexpr int kSendStallMilliseconds = 10000;

// The write primitives fail on a negative length. Serial and USB writes write the whole
// block, a serial write returning once the bytes have left the port; a parallel write
// gives up after its time-out and succeeds with what went, when anything went. The watch
// may stop them (they fail, errno ECANCELED) and is told of their progress.
bool WriteParallel(int handle, const uint8_t *bytes, int32_t length, int32_t &written,
                   const WriteWatch &watch = {});
bool WriteSerial(int handle, const uint8_t *bytes, int32_t length, int32_t &written,
                 const WriteWatch &watch = {});
bool WriteUsb(int handle, const uint8_t *bytes, int32_t length, int32_t &written,
              const WriteWatch &watch = {});
// Hands the whole block to the socket (see kSendStallMilliseconds): length, or -1.
int SocketSend(int socket, const uint8_t *bytes, int32_t length, const WriteWatch &watch = {});
int SocketReceive(int socket, uint8_t *buffer, int32_t size);
