#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/WriteWatch.h"

// Plain device files (parallel ports, USB printers, stand-in files and FIFOs) and the
// writes shared by every device link. Handles are file descriptors; -1 means closed.

// Opens for writing only, without becoming the controlling terminal. The descriptor is
// non-blocking: writes wait through WriteWithin or WriteAll.
int OpenWriteOnlyDevice(const std::string &path);

// Writes the whole block, looping over partial writes and waiting while the device is
// busy. A reader that has gone away is an error (EPIPE), never a signal. The watch may
// stop it (ECANCELED) and is told of every piece that went.
bool WriteAll(int fd, const uint8_t *bytes, size_t length, size_t &written,
              const WriteWatch &watch = {});
// The same, but gives up when the block has not gone within limitMilliseconds (ETIMEDOUT);
// written then says how much went.
bool WriteWithin(int fd, const uint8_t *bytes, size_t length, size_t &written,
                 int64_t limitMilliseconds, const WriteWatch &watch = {});

// Discards pending input of a terminal device (false on other files). Output already
// written is never thrown away: on a pseudo-terminal it is the reader's unread data, and
// a serial write only returns once its bytes have left the port anyway.
bool PurgeDevice(int fd);
// Closes the descriptor when it is open and sets it to -1.
void CloseDevice(int &fd);
