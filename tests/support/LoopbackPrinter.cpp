/*
 * Plays a network printer with a real socket on the loopback. In Accept mode the constructor
 * starts one worker thread, which polls the listener, the open connections and an eventfd and
 * records what arrives; the other two modes have no thread and leave the answers to the kernel.
 * The test reads the records under mutex_, and its waits sleep on changed_, which the worker
 * notifies after each accepted connection and each read. The destructor wakes and joins the worker
 * before it closes the descriptors they share.
 */
#include "tests/support/LoopbackPrinter.h"

#include "platform/Sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

// Must follow the failed call directly, because the reason is taken from errno.
[[noreturn]] void Fail(const std::string &what) {
    throw std::runtime_error("LoopbackPrinter: " + what + ": " + std::strerror(errno));
}

// A connection from the fixture itself that the listener's queue holds; true when it got
// through within waitMilliseconds (the queue had room).
bool ConnectFiller(const sockaddr_in &address, int &fd, int waitMilliseconds) {
    // Once made, the socket stays open whether or not the connect gets through; closing it is the
    // caller's part.
    fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        Fail("socket");
    }
    if (connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
        return true;
    }
    pollfd waiting{fd, POLLOUT, 0};
    if (errno == EINPROGRESS && poll(&waiting, 1, waitMilliseconds) == 1) {
        // A socket also becomes writable when its connect has failed, so only SO_ERROR tells the
        // two apart.
        int error = 0;
        socklen_t size = sizeof error;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
        return error == 0;
    }
    return false;
}

}  // namespace

LoopbackPrinter::LoopbackPrinter(const std::string &address, uint16_t port, Mode mode)
    : port_(port), mode_(mode) {
    in_addr parsed{};
    if (inet_pton(AF_INET, address.c_str(), &parsed) != 1 || (ntohl(parsed.s_addr) >> 24) != 127) {
        throw std::invalid_argument("LoopbackPrinter needs a 127.x.y.z address: " + address);
    }
    ip_ = ntohl(parsed.s_addr);
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) {
        Fail("socket");
    }
    int on = 1;
    // Lets a later test bind the same address and port while old connections there are still in
    // TIME_WAIT.
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in bound = Ipv4SocketAddress(ip_, port_);
    if (bind(listener_, reinterpret_cast<const sockaddr *>(&bound), sizeof bound) != 0) {
        Fail("bind " + address + ":" + std::to_string(port));
    }
    if (mode_ == Mode::Refuse) {
        return;  // bound without listening: the kernel answers every connect with a reset
    }
    if (listen(listener_, mode_ == Mode::NeverAccept ? 0 : 64) != 0) {
        Fail("listen");
    }
    if (mode_ == Mode::NeverAccept) {
        fillBacklog();
        return;
    }
    // Made before the thread starts, since run() polls it from its first round.
    wake_ = eventfd(0, EFD_CLOEXEC);
    if (wake_ < 0) {
        Fail("eventfd");
    }
    worker_ = std::thread([this] { run(); });
}

LoopbackPrinter::~LoopbackPrinter() {
    if (worker_.joinable()) {
        // An eventfd takes exactly eight bytes. The worker never reads the value back, so the
        // descriptor stays readable and the wake-up cannot be missed, even if the worker is busy
        // at this moment.
        uint64_t one = 1;
        if (write(wake_, &one, sizeof one) == sizeof one) {
            worker_.join();
        } else {
            worker_.detach();  // cannot happen on an eventfd; never block the test's end
        }
    }
    for (Connection &connection : connections_) {
        // The worker sets fd to -1 when it closes a connection; closing the old number again could
        // hit a descriptor opened since.
        if (connection.fd >= 0) {
            close(connection.fd);
        }
    }
    for (int fd : fillers_) {
        close(fd);
    }
    if (wake_ >= 0) {
        close(wake_);
    }
    // Already -1 when a cut with SwitchOff has closed the listener.
    if (listener_ >= 0) {
        close(listener_);
    }
}

// With a backlog of 0 the kernel queues one connection and drops every further SYN while
// nobody accepts, so later connects run into their time-out.
void LoopbackPrinter::fillBacklog() {
    sockaddr_in address = Ipv4SocketAddress(ip_, port_);
    // The bound keeps a kernel that goes on queueing from holding the constructor in an endless
    // loop.
    for (int tries = 0; tries < 16; ++tries) {
        int fd = -1;
        // The queue has room for the first one for sure: give it time on a busy machine.
        bool through = ConnectFiller(address, fd, fillers_.empty() ? 5000 : 500);
        // A connect that does not get through shows that the queue is full, which is the state
        // wanted here.
        if (!through) {
            close(fd);
            return;
        }
        fillers_.push_back(fd);
    }
    throw std::runtime_error("LoopbackPrinter: the listener's queue never filled up");
}

// The order waits in these two fields until run() accepts a connection, which takes it over and
// clears it. Connections accepted earlier are not affected, a second call before then replaces the
// first, and 0 bytes means no cut.
void LoopbackPrinter::closeNextAfter(size_t bytes, AfterCut after) {
    std::lock_guard lock(mutex_);
    closeNextAfter_ = bytes;
    afterCut_ = after;
}

void LoopbackPrinter::setResponder(std::function<std::string(const std::string &)> responder) {
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
}

size_t LoopbackPrinter::connectionCount() const {
    std::lock_guard lock(mutex_);
    return connections_.size();
}

// Returns a copy, since the worker may append as soon as the lock is gone. An index not reached
// yet gives an empty text, the same as a connection that has sent nothing.
std::string LoopbackPrinter::connection(size_t index) const {
    std::lock_guard lock(mutex_);
    return index < connections_.size() ? connections_[index].bytes : std::string();
}

bool LoopbackPrinter::connectionEnded(size_t index) const {
    std::lock_guard lock(mutex_);
    return index < connections_.size() && connections_[index].ended;
}

std::string LoopbackPrinter::bytes() const {
    std::lock_guard lock(mutex_);
    std::string all;
    for (const Connection &connection : connections_) {
        all += connection.bytes;
    }
    return all;
}

// The caller holds mutex_; locking it here again would deadlock, as it is not recursive.
size_t LoopbackPrinter::totalLocked() const {
    size_t total = 0;
    for (const Connection &connection : connections_) {
        total += connection.bytes.size();
    }
    return total;
}

// The condition is checked before the first sleep, so bytes that came earlier count. More than
// asked for is enough too: 4 and 7 bytes on two connections satisfy a total of 10.
bool LoopbackPrinter::waitForBytes(size_t total, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return totalLocked() >= total; });
}

bool LoopbackPrinter::waitForConnections(size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return connections_.size() >= count; });
}

bool LoopbackPrinter::waitForAllEnded(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] {
        // Without this an empty list would count as all ended, and the wait would return before
        // the first connect.
        if (connections_.empty()) {
            return false;
        }
        for (const Connection &connection : connections_) {
            if (!connection.ended) {
                return false;
            }
        }
        return true;
    });
}

bool LoopbackPrinter::waitForEnded(size_t index, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(
        lock, limit, [&] { return index < connections_.size() && connections_[index].ended; });
}

void LoopbackPrinter::run() {
    std::vector<char> buffer(size_t{256} * 1024);
    for (;;) {
        std::vector<pollfd> watched{{wake_, POLLIN, 0}, {listener_, POLLIN, 0}};
        // owners[k] is the connection index behind watched[k + 2], after the eventfd and the
        // listener. With connections 0 and 2 open, owners is {0, 2} and watched[3] belongs to
        // connection 2.
        std::vector<size_t> owners;
        {
            std::lock_guard lock(mutex_);
            for (size_t i = 0; i < connections_.size(); ++i) {
                if (!connections_[i].ended) {
                    watched.push_back({connections_[i].fd, POLLIN, 0});
                    owners.push_back(i);
                }
            }
        }
        if (poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Looked at first, so the end of the test goes before connections and bytes still waiting.
        if (watched[0].revents != 0) {
            return;
        }
        // After SwitchOff listener_ is -1; poll skips negative descriptors and reports no events
        // for them, so nothing is accepted any more.
        if (watched[1].revents & POLLIN) {
            int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                std::lock_guard lock(mutex_);
                Connection accepted;
                accepted.fd = fd;
                accepted.closeAfter = closeNextAfter_;
                accepted.after = afterCut_;
                closeNextAfter_ = 0;
                afterCut_ = AfterCut::StayOnLine;
                connections_.push_back(std::move(accepted));
                changed_.notify_all();
            }
        }
        // A connection accepted just above is not in watched yet; its bytes wait for the next
        // round.
        for (size_t w = 2; w < watched.size(); ++w) {
            if (watched[w].revents == 0) {
                continue;
            }
            size_t index = owners[w - 2];
            size_t room = buffer.size();
            int fd = -1;
            {
                std::lock_guard lock(mutex_);
                Connection &connection = connections_[index];
                fd = connection.fd;
                if (connection.closeAfter != 0) {
                    // Never reads past the cut: with closeAfter 10 and 6 bytes recorded, room is
                    // 4. It cannot become 0, which recv would answer like an end of stream,
                    // because a connection that reaches its limit is closed in the same round.
                    room = std::min(room, connection.closeAfter - connection.bytes.size());
                }
            }
            ssize_t got = recv(fd, buffer.data(), room, 0);
            std::function<std::string(const std::string &)> responder;
            std::string received;
            {
                std::lock_guard lock(mutex_);
                Connection &connection = connections_[index];
                if (got > 0) {
                    received.assign(buffer.data(), static_cast<size_t>(got));
                    connection.bytes += received;
                    responder = responder_;
                }
                bool cut =
                    connection.closeAfter != 0 && connection.bytes.size() >= connection.closeAfter;
                // A read of 0 means that the peer has closed and a negative one that the
                // connection failed; both end it, as a cut does.
                if (got <= 0 || cut) {
                    if (cut) {
                        linger reset{1, 0};  // close with a reset, as a printer switched off
                        setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                        if (connection.after == AfterCut::SwitchOff && listener_ >= 0) {
                            close(listener_);  // only this thread uses it from now on
                            listener_ = -1;
                        }
                    }
                    close(fd);
                    connection.fd = -1;
                    connection.ended = true;
                    // The descriptor is closed, so a reply to these last bytes must not be sent.
                    responder = nullptr;
                }
                changed_.notify_all();
            }
            // Called on a copy and without the lock, so a responder may itself ask for
            // connection() or bytes() without a deadlock.
            if (responder) {
                std::string reply = responder(received);
                if (!reply.empty()) {
                    // If the peer has gone, send gives an error instead of a SIGPIPE that would
                    // end the whole test program.
                    send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
                }
            }
        }
    }
}
