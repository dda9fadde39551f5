#pragma once

#include <cstdint>
#include <functional>

#include "link/LinkState.h"

// Opening and closing the printer link; all of them hold LinkMutex().
bool OpenPrinterPort();
void CloseAllPorts();
// Returns -1 when the socket was already closed, otherwise the result of close().
int CloseLinkSocket(int &socket);

int OpenSerialPort(const std::u16string &name, uint32_t baudRate, bool flowControl);
int OpenParallelPort(const std::u16string &name);
int OpenUsbPrinter();

// 1 connected, -1 no socket, -2 set-up failed, -3 timed out, -4 wait failed.
int ConnectWithTimeout(int &socket, uint32_t ip, uint16_t port, Timeout timeout);
void FlushArpEntries(uint32_t ip);
bool StartSockets();

// The one door to the printer: opens the link when needed, writes the whole block,
// counts it and leaves the outcome in StatusText.
bool SendToPrinter(const uint8_t *bytes, int32_t length);

bool WriteParallel(int handle, const uint8_t *bytes, int32_t length, int32_t &written);
bool WriteSerial(int handle, const uint8_t *bytes, int32_t length, int32_t &written);
bool WriteUsb(int handle, const uint8_t *bytes, int32_t length, int32_t &written);
int SocketSend(int socket, const uint8_t *bytes, int32_t length);
int SocketReceive(int socket, uint8_t *buffer, int32_t size);

// The window layer shows a wait cursor while a send runs; the core knows no cursor.
struct WaitCursorHook {
    std::function<void()> show;
    std::function<void()> restore;
};
void SetWaitCursorHook(WaitCursorHook hook);
