#pragma once

#include <cstddef>
#include <functional>

// Lets another thread stop a long write, and the writer be told how far it has come.
// The writes hand a block over in pieces of at most kWritePiece bytes; between two pieces,
// and while they wait for the device or socket to take more, they look at stopFd.
struct WriteWatch {
    // Readable (an eventfd that was written, say): the write ends before its next piece
    // and fails with errno ECANCELED. -1: nobody stops it.
    int stopFd = -1;
    // Called on the writing thread after every piece that went, with the bytes written
    // so far.
    std::function<void(size_t written)> progress;
};

inline constexpr size_t kWritePiece = 4096;

// Whether stopFd is readable now (false for -1).
bool StopRequested(int stopFd);
