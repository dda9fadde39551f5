/*
 * Opens the discovery sockets and sends datagrams to the configured destinations. Both open
 * functions share BroadcastSocket and Bind and differ in whether a failed bind is fatal.
 * SendToPrinters leaves an ordinary destination to the routing table, but sends the limited
 * broadcast through SendOutOf once per suitable interface. Failures are carried in errno, which
 * must be read before another system call can change it.
 */
#include "net/core/DiscoverySocket.h"

#include "platform/Sockets.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr uint32_t kLimitedBroadcast = 0xFFFFFFFF;
// Room for the answers of a few hundred printers that reply at the same moment.
constexpr int kReceiveBufferBytes = 1 << 20;

// One datagram out of the given interface, from the given source address.
bool SendOutOf(int socket, std::span<const uint8_t> datagram, const sockaddr_in &to,
               const Ipv4Interface &interface) {
    // The cast is needed because iovec also serves receiving; sendmsg only reads the data.
    iovec piece{const_cast<uint8_t *>(datagram.data()), datagram.size()};
    // CMSG_FIRSTHDR hands this buffer back as a cmsghdr, so it needs that type's alignment.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = const_cast<sockaddr_in *>(&to);
    message.msg_namelen = sizeof to;
    message.msg_iov = &piece;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr *header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    // The index selects the interface the datagram leaves by, ipi_spec_dst the source address it
    // carries.
    info.ipi_ifindex = static_cast<int>(interface.index);
    info.ipi_spec_dst.s_addr = htonl(interface.address);
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
    return sendmsg(socket, &message, MSG_NOSIGNAL) >= 0;
}

int BroadcastSocket() {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
        // Both options are set before the caller binds; SO_REUSEADDR has no effect on a bind
        // already made.
        const int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    return fd;
}

bool Bind(int fd, const DiscoveryEndpoints &endpoints) {
    const sockaddr_in local = Ipv4SocketAddress(endpoints.localAddress, endpoints.port);
    return bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) == 0;
}

}  // namespace

int OpenDiscoverySocket(const DiscoveryEndpoints &endpoints) {
    const int fd = BroadcastSocket();
    if (fd < 0) {
        return -1;
    }
    // A request only: the system may grant less, and the search works with whatever it gets.
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kReceiveBufferBytes, sizeof kReceiveBufferBytes);
    if (!Bind(fd, endpoints)) {
        // close may overwrite errno, and the caller needs the reason the bind failed.
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

int OpenSendingSocket(const DiscoveryEndpoints &endpoints) {
    const int fd = BroadcastSocket();
    if (fd >= 0) {
        Bind(fd, endpoints);
    }
    return fd;
}

SendOutcome SendToPrinters(int socket, std::span<const uint8_t> datagram,
                           const DiscoveryEndpoints &endpoints) {
    SendOutcome outcome;
    // Must directly follow the send it counts, since it takes errno from it. A later success does
    // not clear lastError, so sent has to be looked at too.
    auto count = [&](bool sent) {
        if (sent) {
            ++outcome.sent;
        } else {
            outcome.lastError = errno;
        }
    };
    for (const uint32_t destination : endpoints.destinations) {
        const sockaddr_in to = Ipv4SocketAddress(destination, endpoints.port);
        if (destination != kLimitedBroadcast) {
            count(sendto(socket, datagram.data(), datagram.size(), MSG_NOSIGNAL,
                         reinterpret_cast<const sockaddr *>(&to), sizeof to) >= 0);
            continue;
        }
        std::vector<unsigned> used;
        // Asked for again at each broadcast, so a later FIND can use an interface that has come up
        // since the first.
        const std::vector<Ipv4Interface> interfaces =
            endpoints.interfaces ? endpoints.interfaces() : std::vector<Ipv4Interface>{};
        for (const Ipv4Interface &interface : interfaces) {
            // An interface with several addresses is listed once per address; one
            // datagram each is enough.
            if (!interface.up || interface.loopback || interface.broadcast == 0 ||
                std::find(used.begin(), used.end(), interface.index) != used.end()) {
                continue;
            }
            // Noted before sending, so a failed send still counts as an interface that fitted.
            // With two addresses on interface 2, the first one listed is the source and the second
            // is skipped.
            used.push_back(interface.index);
            count(SendOutOf(socket, datagram, to, interface));
        }
        // Only when no interface qualified; otherwise the errno of a real failure stays.
        if (used.empty()) {
            outcome.lastError = ENETUNREACH;
        }
    }
    return outcome;
}
