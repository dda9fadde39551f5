#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/WriteWatch.h"

// IPv4 TCP sockets for the printer links. Addresses and ports in host order. No call
// here ever raises SIGPIPE.

int CreateTcpSocket();
bool SetSocketBlocking(int fd, bool blocking);
bool EnableKeepAlive(int fd);
// First probe after idleSeconds without traffic, then one every intervalSeconds (Linux
// counts in whole seconds, so 1 s is the shortest interval).
bool SetKeepAliveTiming(int fd, int idleSeconds, int intervalSeconds);

enum class ConnectStart { Connected, Pending, Failed };
// Starts a connect; on a non-blocking socket it is usually Pending.
ConnectStart StartConnect(int fd, uint32_t ip, uint16_t port);

enum class ConnectWait { Connected, TimedOut, Failed, Interrupted };
// Waits for a pending connect to end. A refused or otherwise failed connection (the
// socket turns ready with an error) is Failed, not Connected. When wakeFd (-1: none)
// is or turns readable, the wait ends at once as Interrupted.
ConnectWait WaitConnected(int fd, int64_t timeoutMicroseconds, int wakeFd = -1);
// Sleeps for the given time; false when wakeFd (-1: none) was or turned readable first.
bool SleepUnlessWoken(int wakeFd, int milliseconds);

// Hands the whole block to the socket, waiting while it is full; gives up when no byte
// has been taken for stallMilliseconds. The length, or -1 (errno ETIMEDOUT on a stall,
// ECANCELED when the watch stopped it).
int64_t SendAll(int fd, const uint8_t *bytes, size_t length, int stallMilliseconds,
                const WriteWatch &watch = {});
// One receive: bytes received, 0 at the end of the stream, -1 on error.
int64_t ReceiveSome(int fd, uint8_t *buffer, size_t size);
int CloseSocket(int fd);
