#include "platform/DeviceFiles.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace {

// A write to a FIFO whose reader has gone raises SIGPIPE, which would end the program.
// The signal is held back for the write and a pending one is taken away again, so the
// write simply fails with EPIPE.
class SigpipeHeld {
  public:
    SigpipeHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~SigpipeHeld() {
        const int error = errno;  // the write's error is what the caller wants to see
        if (!wasPending_) {
            timespec none{0, 0};
            while (sigtimedwait(&pipe_, nullptr, &none) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
        errno = error;
    }
    SigpipeHeld(const SigpipeHeld &) = delete;
    SigpipeHeld &operator=(const SigpipeHeld &) = delete;

  private:
    sigset_t pipe_;
    sigset_t old_;
    bool wasPending_ = false;
};

// limitMilliseconds < 0: no limit.
bool WriteLoop(int fd, const uint8_t *bytes, size_t length, size_t &written,
               int64_t limitMilliseconds, const WriteWatch &watch) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limitMilliseconds);
    SigpipeHeld held;
    written = 0;
    bool busyAgain = false;
    while (written < length) {
        if (StopRequested(watch.stopFd)) {
            errno = ECANCELED;
            return false;
        }
        ssize_t n = write(fd, bytes + written, std::min(length - written, kWritePiece));
        if (n > 0) {
            written += static_cast<size_t>(n);
            busyAgain = false;
            if (watch.progress) {
                watch.progress(written);
            }
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            return false;
        }
        int wait = -1;
        if (limitMilliseconds >= 0) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                errno = ETIMEDOUT;
                return false;
            }
            wait = static_cast<int>(std::min<int64_t>(left.count(), 1000));
        }
        // The parallel-port driver cannot be polled and always looks ready; a short
        // pause keeps a busy printer from turning this into a spin.
        if (busyAgain) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        pollfd ready[2] = {{fd, POLLOUT, 0}, {watch.stopFd, POLLIN, 0}};
        if (poll(ready, watch.stopFd < 0 ? 1 : 2, wait) < 0 && errno != EINTR) {
            return false;
        }
        if (ready[0].revents & (POLLERR | POLLNVAL)) {
            errno = (ready[0].revents & POLLNVAL) ? EBADF : EIO;
            return false;
        }
        busyAgain = true;
    }
    return true;
}

}  // namespace

int OpenWriteOnlyDevice(const std::string &path) {
    return open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

bool WriteAll(int fd, const uint8_t *bytes, size_t length, size_t &written,
              const WriteWatch &watch) {
    return WriteLoop(fd, bytes, length, written, -1, watch);
}

bool WriteWithin(int fd, const uint8_t *bytes, size_t length, size_t &written,
                 int64_t limitMilliseconds, const WriteWatch &watch) {
    return WriteLoop(fd, bytes, length, written, limitMilliseconds < 0 ? 0 : limitMilliseconds,
                     watch);
}

bool PurgeDevice(int fd) {
    return tcflush(fd, TCIFLUSH) == 0;
}

void CloseDevice(int &fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}
