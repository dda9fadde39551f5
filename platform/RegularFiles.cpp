#include "platform/RegularFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// Linux moves at most this much in one read call.
constexpr size_t kLargestRead = 0x7FFFF000;

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// Reads up to want bytes into bytes; false with errno set when a read fails. A file that
// shrank meanwhile gives fewer bytes.
bool ReadUpTo(int fd, size_t want, std::string &bytes) {
    bytes.resize(want);
    size_t done = 0;
    while (done < want) {
        const ssize_t got = read(fd, bytes.data() + done, std::min(want - done, kLargestRead));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    bytes.resize(done);
    return true;
}

}  // namespace

FileContents ReadRegularFile(const std::string &path, uint64_t maxBytes, size_t headBytes) {
    FileContents contents;
    // Non-blocking, so that opening a FIFO without a writer returns at once instead of
    // waiting for one; a regular file reads the same either way.
    Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        contents.error = errno;
        contents.status =
            errno == ENOENT || errno == ENOTDIR ? FileReadStatus::Missing : FileReadStatus::Failed;
        return contents;
    }
    struct stat info {};
    if (fstat(file.get(), &info) != 0) {
        contents.error = errno;
        return contents;
    }
    if (!S_ISREG(info.st_mode)) {
        contents.status = FileReadStatus::NotRegular;
        return contents;
    }
    contents.size = static_cast<uint64_t>(info.st_size);
    const bool tooLarge = contents.size > maxBytes;
    const uint64_t want = tooLarge ? std::min<uint64_t>(headBytes, contents.size) : contents.size;
    if (!ReadUpTo(file.get(), static_cast<size_t>(want), contents.bytes)) {
        contents.error = errno;
        contents.bytes.clear();
        return contents;
    }
    contents.status = tooLarge ? FileReadStatus::TooLarge : FileReadStatus::Read;
    return contents;
}
