#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Reading a whole file that the user named, in one pass. Only a regular file is read: a
// device such as /dev/zero never ends, a FIFO may never start, a folder has no bytes. A
// file is read up to the size it had when it was opened, so one that grows meanwhile
// cannot grow our memory.
enum class FileReadStatus {
    Read,        // bytes holds the file
    Missing,     // no such file
    NotRegular,  // a device, a FIFO, a socket or a folder
    TooLarge,    // larger than the limit; bytes holds only its head
    Failed,      // opening or reading failed otherwise (error says why)
};

struct FileContents {
    FileReadStatus status = FileReadStatus::Failed;
    std::string bytes;
    uint64_t size = 0;  // the file's size when it was opened
    int error = 0;      // errno of a failed opening or read
};

// A file of more than maxBytes is not read, except its first headBytes (for a look at
// its header).
FileContents ReadRegularFile(const std::string &path, uint64_t maxBytes, size_t headBytes = 0);
