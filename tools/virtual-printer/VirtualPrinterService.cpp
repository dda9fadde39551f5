// The virtual printer's service thread: it accepts connections, and answers the status
// port and discovery.
#include "tools/virtual-printer/VirtualPrinter.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tools/virtual-printer/AddressChange.h"
#include "tools/virtual-printer/Discovery.h"
#include "tools/virtual-printer/Transports.h"

namespace vprinter {

namespace {

using Clock = std::chrono::steady_clock;

// Longer datagrams are logged by their first bytes but not interpreted.
constexpr size_t kDatagramSize = 1024;
// Descriptors kept free of connections, for the output files, the receipt pictures and
// what their libraries open.
constexpr int kSpareDescriptors = 16;

uint32_t HostOrder(const std::array<uint8_t, 4> &a) {
    return uint32_t{a[0]} << 24 | uint32_t{a[1]} << 16 | uint32_t{a[2]} << 8 | a[3];
}

std::string DottedText(const std::array<uint8_t, 4> &a) {
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." +
           std::to_string(a[3]);
}

// The interface a datagram came in by, from its IP_PKTINFO; 0 when it is not known.
int ArrivalInterface(msghdr &message) {
    for (cmsghdr *header = CMSG_FIRSTHDR(&message); header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
            in_pktinfo info{};
            // Copied out, because the data of a control message need not be aligned for an
            // in_pktinfo.
            std::memcpy(&info, CMSG_DATA(header), sizeof info);
            return info.ipi_ifindex;
        }
    }
    return 0;
}

// To the asker, or by broadcast when it is outside the printer's subnet.
std::string SendDiscoveryReply(int fd, const NetworkIdentity &identity,
                               std::span<const uint8_t> reply, const sockaddr_in &asker,
                               int arrivalInterface) {
    sockaddr_in to = asker;
    // An iovec has no const form; sendmsg only reads through the pointer.
    iovec piece{const_cast<uint8_t *>(reply.data()), reply.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = &to;
    message.msg_namelen = sizeof to;
    message.msg_iov = &piece;
    message.msg_iovlen = 1;
    // The addresses in a sockaddr are in network order, hence ntohl here. Only the address is
    // replaced below, so a broadcast still goes to the port the asker sent from.
    if (AnswerByBroadcast(identity, ntohl(asker.sin_addr.s_addr))) {
        // Out of the interface the question came in by: without a default route the
        // broadcast would have no way out.
        to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr *header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = IPPROTO_IP;
        header->cmsg_type = IP_PKTINFO;
        header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info{};
        // An index of 0, when the arrival interface is not known, leaves the choice to the routing
        // table.
        info.ipi_ifindex = arrivalInterface;
        std::memcpy(CMSG_DATA(header), &info, sizeof info);
    }
    if (sendmsg(fd, &message, MSG_NOSIGNAL) < 0) {
        return SystemError("cannot answer " + SocketAddress(asker) + " at " + SocketAddress(to));
    }
    return {};
}

}  // namespace

// One pass retries held-back connections, rebuilds the poll set, handles what is ready and then
// does the timed work. The set is rebuilt each time because connections come and go, listeners may
// be reopened and accepting_ may change.
void VirtualPrinter::Serve() {
    enum class Kind { Wake, PrintListener, StatusListener, Discovery, Connection };
    std::vector<pollfd> fds;
    std::vector<std::pair<Kind, size_t>> kinds;
    std::vector<uint8_t> buffer(kReadSize);
    // Adds to fds and kinds together, so that the same position in both describes one descriptor.
    // A transport that is off has a negative descriptor and is left out.
    auto watch = [&](int fd, Kind kind, size_t index = 0) {
        if (fd >= 0) {
            fds.push_back({fd, POLLIN, 0});
            kinds.emplace_back(kind, index);
        }
    };
    while (!serviceStop_) {
        if (!accepting_ && DescriptorsToSpare()) {
            // Whether connections still wait shows only by taking them.
            accepting_ = true;
            // If the first listener uses up the spare descriptors, accepting_ is false again and
            // the call for the second returns at once.
            for (const int listener : {printListener_, statusListener_}) {
                if (listener >= 0) {
                    AcceptConnections(listener, listener == statusListener_);
                }
            }
        }
        fds.clear();
        kinds.clear();
        watch(serviceWakeRead_, Kind::Wake);
        // At the descriptor limit the listeners are left alone (their connections wait in
        // the queue) until a connection closes.
        if (accepting_) {
            watch(printListener_, Kind::PrintListener);
            watch(statusListener_, Kind::StatusListener);
        }
        watch(discoverySocket_, Kind::Discovery);
        for (size_t i = 0; i < statusConnections_.size(); ++i) {
            watch(statusConnections_[i].fd, Kind::Connection, i);
        }
        // On a timeout or an interrupted poll, ready is not positive: the events are skipped, but
        // due replies and idle streams are still seen to below.
        const int ready = poll(fds.data(), fds.size(), NextTimeout(Side::Service));
        if (ready < 0 && errno != EINTR) {
            Report(SystemError("poll failed"));
            break;
        }
        for (size_t i = 0; ready > 0 && i < fds.size(); ++i) {
            if (fds[i].revents == 0) {
                continue;
            }
            switch (kinds[i].first) {
                case Kind::Wake: {
                    uint8_t drain[64];
                    // Reads until nothing is left, so that many wakes cost one pass. The
                    // descriptor has to be non-blocking, or the last read would hang the thread.
                    while (read(fds[i].fd, drain, sizeof drain) > 0) {
                    }
                    break;
                }
                case Kind::PrintListener:
                case Kind::StatusListener:
                    AcceptConnections(fds[i].fd, kinds[i].first == Kind::StatusListener);
                    break;
                case Kind::Discovery:
                    HandleDatagram();
                    break;
                case Kind::Connection:
                    ReadConnection(statusConnections_, kinds[i].second, buffer);
                    break;
            }
            if (transportsMoved_) {
                // The listeners were reopened: what poll reported is out of date.
                transportsMoved_ = false;
                // Nothing is lost by leaving early: poll reports a descriptor again for as long as
                // it has something to read.
                break;
            }
        }
        // Closed connections are removed only after the pass, because kinds holds indexes into
        // this vector. Connections accepted during the pass are appended and do not shift them.
        std::erase_if(statusConnections_, [](const Connection &c) { return c.fd < 0; });
        SendDueReplies();
        FlushIdle(Side::Service, false);
    }
}

// Takes connections until the listener's queue is empty, since one poll event may stand for
// several. Status connections stay with this thread; print connections are passed on to Run's
// thread. The sockets are non-blocking, so that a slow peer does not hold up a read.
void VirtualPrinter::AcceptConnections(int listener, bool status) {
    while (accepting_) {
        if (!DescriptorsToSpare()) {
            StopAccepting();
            return;
        }
        const int client = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0) {
            // The signal or the peer that gave up concerns this one attempt; others may still be
            // waiting.
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            if (errno == EMFILE || errno == ENFILE) {
                // EAGAIN means that nobody waits on this listener any more. The shortage then
                // counts as over, and a later one is reported anew.
                StopAccepting();  // others took the descriptors in the meantime
            } else if (errno == EAGAIN && shortOfDescriptors_) {
                shortOfDescriptors_ = false;
                Report("descriptors to spare again: connections are accepted as they come");
            }
            return;
        }
        std::lock_guard lock(mutex_);
        if (status) {
            statusConnections_.push_back({client, &StreamNamed(kConfigStream)});
        } else {
            incoming_.push_back(client);
            // Run's thread may be asleep in its own wait, where a push to incoming_ alone would
            // not be noticed.
            Wake(wakeWrite_);
        }
    }
}

// Finds out by trying: it duplicates a descriptor up to 17 times and closes the copies again. With
// 10 left the eleventh attempt fails, count is 10 and the answer is false. This takes in
// descriptors opened by libraries too, which a count of connections would miss.
bool VirtualPrinter::DescriptorsToSpare() const {
    // One for the next connection, and the spare ones.
    int taken[kSpareDescriptors + 1];
    int count = 0;
    while (count < kSpareDescriptors + 1 &&
           (taken[count] = fcntl(serviceWakeRead_, F_DUPFD_CLOEXEC, 0)) >= 0) {
        ++count;
    }
    for (int i = 0; i < count; ++i) {
        close(taken[i]);
    }
    return count == kSpareDescriptors + 1;
}

// Said once however often the limit is met again before the waiting connections are all
// taken: each closing connection lets one more in.
void VirtualPrinter::StopAccepting() {
    // Set before the early return, because it also ends the loop in AcceptConnections and keeps
    // Serve from polling listeners it cannot serve, which would wake it again and again.
    accepting_ = false;
    if (shortOfDescriptors_) {
        return;
    }
    shortOfDescriptors_ = true;
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    Report("the descriptor limit (" + std::to_string(limit.rlim_cur) +
           ") leaves none to spare for another connection: new connections wait until one "
           "closes");
}

// Handles one datagram: interprets it against the printer's identity, logs it, replies, and then
// applies a changed identity. mutex_ is held from the interpretation on, as state_ is shared with
// the other threads.
void VirtualPrinter::HandleDatagram() {
    uint8_t buffer[kDatagramSize];
    sockaddr_in from{};
    iovec piece{buffer, sizeof buffer};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &piece;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // MSG_TRUNC makes the result the datagram's real length: one of 1500 bytes gives 1500 although
    // only 1024 are stored, which is how the check below recognises it.
    const ssize_t n = recvmsg(discoverySocket_, &message, MSG_TRUNC);
    if (n < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            Report(SystemError("cannot receive a datagram"));
        }
        return;
    }
    std::lock_guard lock(mutex_);
    const size_t length = static_cast<size_t>(n);
    // A copy, because interpreting the datagram may change state_.network, and MoveToAddress needs
    // the old address to find the interface.
    const NetworkIdentity before = state_.network;
    DatagramOutcome outcome;
    if (length > sizeof buffer) {
        outcome.meaning = "datagram of " + std::to_string(length) + " bytes: ignored";
    } else {
        // The qualified name selects the free function; unqualified, the member of the same name
        // would hide it.
        outcome = vprinter::HandleDatagram(state_.network, {buffer, length});
    }
    Report(output_.AppendLine("discovery.log",
                              SocketAddress(from) + "  " +
                                  HexBytes({buffer, std::min(length, sizeof buffer)}, 40) + "  " +
                                  outcome.meaning));
    // Sent before any move, which may close and reopen the very socket the reply goes out by.
    if (!outcome.reply.empty()) {
        Report(SendDiscoveryReply(discoverySocket_, state_.network, outcome.reply, from,
                                  ArrivalInterface(message)));
    }
    if (outcome.identityChanged) {
        if (options_.applyAddress) {
            MoveToAddress(before.ip);
        }
        StateChanged();
    }
    progress_.notify_all();
}

// Called with mutex_ held. When only other parts of the identity changed, the interface is left
// alone. If the move fails, the sockets stay as they are, while state_ keeps the new identity.
void VirtualPrinter::MoveToAddress(const std::array<uint8_t, 4> &oldIp) {
    const NetworkIdentity &now = state_.network;
    if (now.ip == oldIp) {
        return;
    }
    std::string interfaceName;
    const std::string error = MoveInterfaceAddress(HostOrder(oldIp), HostOrder(now.ip),
                                                   HostOrder(now.mask), interfaceName);
    if (!error.empty()) {
        Report(output_.AppendLine("discovery.log", "address not moved: " + error));
        Report(error);
        return;
    }
    const std::string newAddress = DottedText(now.ip);
    Report(output_.AppendLine("discovery.log", "moved " + interfaceName + " to " + newAddress +
                                                   "/" + DottedText(now.mask)));
    if (options_.bindAddress == DottedText(oldIp)) {
        Report(Reopen(newAddress));
    }
}

std::string VirtualPrinter::Reopen(const std::string &address) {
    options_.bindAddress = address;
    std::string error;
    auto reopen = [&](int &fd, int type, int &port) {
        // A transport that is off stays off. After the first failure the remaining sockets are
        // left open on the old address.
        if (fd < 0 || !error.empty()) {
            return;
        }
        // Closed first, because the new socket takes the same port. That is the port actually
        // bound, so one picked by the system for port 0 is kept across the move.
        CloseFd(fd);
        fd = OpenBoundSocket(type, address, port, port, error);
    };
    reopen(printListener_, SOCK_STREAM, printPort_);
    reopen(statusListener_, SOCK_STREAM, statusPort_);
    reopen(discoverySocket_, SOCK_DGRAM, discoveryPort_);
    // Set after a failure as well, since descriptors may have been closed by then and their
    // numbers reused.
    transportsMoved_ = true;
    return error;
}

void VirtualPrinter::SendDueReplies() {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    size_t sent = 0;
    // Stops at the first reply not yet due, so a later one never overtakes it.
    while (sent < lateReplies_.size() && lateReplies_[sent].due <= now) {
        Report(WriteReply(lateReplies_[sent].fd, true, lateReplies_[sent].bytes));
        ++sent;
    }
    // Replies that could not be written go too: the failure is reported, not retried.
    lateReplies_.erase(lateReplies_.begin(), lateReplies_.begin() + static_cast<long>(sent));
}

// Before its connection closes, so that a later connection given the same descriptor
// never gets them.
void VirtualPrinter::DropLateReplies(int fd) {
    // Takes mutex_ itself, so the caller must not hold it.
    std::lock_guard lock(mutex_);
    std::erase_if(lateReplies_, [fd](const LateReply &late) { return late.fd == fd; });
}

}  // namespace vprinter
