#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "link/LinkState.h"
#include "platform/UsbPrinters.h"

// Opening and closing the printer link; all of them hold LinkMutex().
bool OpenPrinterPort();
void CloseAllPorts();
// Returns -1 when the socket was already closed, otherwise the result of close().
int CloseLinkSocket(int &socket);

// Serial and parallel names go through ResolvePortName (link/PortNames.h); framing comes
// from Link().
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
inline constexpr int kConnectStopped = -5;
int ConnectWithTimeout(int &socket, uint32_t ip, uint16_t port, Timeout timeout, int stopFd);
void FlushArpEntries(uint32_t ip);
bool StartSockets();
// Notices of USB printers arriving and going, for the main window; none when the system
// cannot give them.
std::unique_ptr<UsbPrinterWatcher> RegisterUsbPrinterNotifications();

// Told of every failed attempt of ConnectWithTimeout on any thread: the attempt number
// (1 to 3) and what the call returns if it was the last (-3 or -4). Empty by default.
void SetConnectAttemptObserver(std::function<void(int attempt, int result)> observer);

// The one door to the printer: opens the link when needed, writes the whole block,
// counts it and leaves the outcome in StatusText.
bool SendToPrinter(const uint8_t *bytes, int32_t length);

// A parallel write may take 1 ms per byte plus this long; then it fails with what went.
inline constexpr int64_t kParallelWriteConstantMilliseconds = 2000;
// A network send gives up when the printer has taken nothing for this long.
inline constexpr int kSendStallMilliseconds = 10000;

// The write primitives fail on a negative length. Serial, parallel and USB writes write
// the whole block; a serial write returns once the bytes have left the port.
bool WriteParallel(int handle, const uint8_t *bytes, int32_t length, int32_t &written);
bool WriteSerial(int handle, const uint8_t *bytes, int32_t length, int32_t &written);
bool WriteUsb(int handle, const uint8_t *bytes, int32_t length, int32_t &written);
// Hands the whole block to the socket (see kSendStallMilliseconds): length, or -1.
int SocketSend(int socket, const uint8_t *bytes, int32_t length);
int SocketReceive(int socket, uint8_t *buffer, int32_t size);

// The window layer shows a wait cursor while a send runs; the core knows no cursor.
// Both are called on the sending thread, which may be a worker; restore runs when the
// send ends.
struct WaitCursorHook {
    std::function<void()> show;
    std::function<void()> restore;
};
void SetWaitCursorHook(WaitCursorHook hook);
