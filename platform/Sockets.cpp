/*
 * Opens, configures and uses IPv4 TCP sockets, with connect, send and sleep waits that end at a
 * deadline or when a second descriptor turns readable. A non-blocking connection goes from
 * CreateTcpSocket through SetSocketBlocking to StartConnect, and on Pending to WaitConnected,
 * which settles how the attempt ended; SendAll and ReceiveSome then carry the data. The waits
 * count towards a steady_clock deadline, so a signal that interrupts poll does not lengthen them.
 * Nothing is kept between calls; the caller owns the descriptor.
 */
#include "platform/Sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A socket takes far more than a device at once; larger pieces keep the progress
// reports few without making a stop wait long.
constexpr size_t kSendPiece = 16 * kWritePiece;

// Rounds up, so that 0.3 ms left becomes a poll of 1 ms; rounded down to 0 it would look like a
// deadline already passed. A past deadline gives 0, and the cap of 1 << 30 keeps the count within
// an int.
int MillisecondsLeft(Clock::time_point deadline) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<int64_t>(left, 1 << 30));
}

}  // namespace

int CreateTcpSocket() {
    return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

bool SetSocketBlocking(int fd, bool blocking) {
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0) {
        return false;
    }
    flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return fcntl(fd, F_SETFL, flags) == 0;
}

bool EnableKeepAlive(int fd) {
    int on = 1;
    return setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) == 0;
}

bool SetKeepAliveTiming(int fd, int idleSeconds, int intervalSeconds) {
    return setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idleSeconds, sizeof idleSeconds) == 0 &&
           setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &intervalSeconds, sizeof intervalSeconds) ==
               0;
}

ConnectStart StartConnect(int fd, uint32_t ip, uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(ip);
    address.sin_port = htons(port);
    if (connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
        return ConnectStart::Connected;
    }
    // A connect interrupted by a signal goes on in the background, so EINTR is waited for just
    // like EINPROGRESS.
    return (errno == EINPROGRESS || errno == EINTR) ? ConnectStart::Pending : ConnectStart::Failed;
}

ConnectWait WaitConnected(int fd, int64_t timeoutMicroseconds, int wakeFd) {
    const Clock::time_point deadline =
        Clock::now() + std::chrono::microseconds(timeoutMicroseconds);
    for (;;) {
        // Without a wakeFd, poll is given one entry and ready[1].revents keeps its initial 0, so
        // the check below cannot report Interrupted.
        pollfd ready[2] = {{fd, POLLIN | POLLOUT, 0}, {wakeFd, POLLIN, 0}};
        int n = poll(ready, wakeFd < 0 ? 1 : 2, MillisecondsLeft(deadline));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return ConnectWait::Failed;
        }
        if (n == 0) {
            return ConnectWait::TimedOut;
        }
        if (ready[1].revents != 0) {
            return ConnectWait::Interrupted;
        }
        // Linux reports a refused connection as ready too; only the socket error tells.
        int error = 0;
        socklen_t size = sizeof error;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            errno = error;
            return ConnectWait::Failed;
        }
        return ConnectWait::Connected;
    }
}

bool SleepUnlessWoken(int wakeFd, int milliseconds) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const int left = MillisecondsLeft(deadline);
        if (left == 0) {
            return true;
        }
        // poll ignores a negative descriptor, so with wakeFd -1 this is a plain timed sleep.
        pollfd wake{wakeFd, POLLIN, 0};
        const int n = poll(&wake, 1, left);
        if (n > 0) {
            return false;
        }
        if (n < 0 && errno != EINTR) {
            // poll itself failed, so the rest of the time is slept without watching wakeFd; the
            // caller still gets its full pause.
            std::this_thread::sleep_for(std::chrono::milliseconds(left));
            return true;
        }
    }
}

// The deadline bounds a stall, not the whole transfer: with 5000 ms, a block that takes a minute
// still goes through as long as some bytes are accepted within every 5 seconds.
int64_t SendAll(int fd, const uint8_t *bytes, size_t length, int stallMilliseconds,
                const WriteWatch &watch) {
    size_t sent = 0;
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(stallMilliseconds);
    while (sent < length) {
        if (StopRequested(watch.stopFd)) {
            errno = ECANCELED;
            return -1;
        }
        // MSG_DONTWAIT makes a full buffer return EAGAIN even on a blocking socket, so the waiting
        // is done in the poll below, where stopFd is watched too. MSG_NOSIGNAL turns a closed
        // connection into EPIPE.
        ssize_t n = send(fd, bytes + sent, std::min(length - sent, kSendPiece),
                         MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            deadline = Clock::now() + std::chrono::milliseconds(stallMilliseconds);
            if (watch.progress) {
                watch.progress(sent);
            }
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            return -1;
        }
        int wait = MillisecondsLeft(deadline);
        if (wait == 0) {
            errno = ETIMEDOUT;
            return -1;
        }
        // The results are not examined here: the next round finds a stop at its top, and after a
        // timeout tries one more send before giving up.
        pollfd ready[2] = {{fd, POLLOUT, 0}, {watch.stopFd, POLLIN, 0}};
        if (poll(ready, watch.stopFd < 0 ? 1 : 2, wait) < 0 && errno != EINTR) {
            return -1;
        }
    }
    return static_cast<int64_t>(sent);
}

int64_t ReceiveSome(int fd, uint8_t *buffer, size_t size) {
    return recv(fd, buffer, size, 0);
}

int CloseSocket(int fd) {
    return close(fd);
}
