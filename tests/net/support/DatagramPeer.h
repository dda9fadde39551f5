#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "net/core/DiscoveryDatagrams.h"
#include "net/core/DiscoverySocket.h"
#include "platform/Sockets.h"

namespace nettest {

// "127.112.2.1" in host order.
inline uint32_t Address(const char *dotted) {
    in_addr address{};
    inet_pton(AF_INET, dotted, &address);
    return ntohl(address.s_addr);
}

// The discovery's sockets on a loopback address of the test's own, sending to the given
// addresses only (DatagramPeers standing for printers) rather than to every interface.
inline DiscoveryEndpoints LoopbackEndpoints(const char *local, std::vector<uint32_t> destinations) {
    DiscoveryEndpoints endpoints;
    endpoints.localAddress = Address(local);
    endpoints.destinations = std::move(destinations);
    endpoints.interfaces = [] { return std::vector<Ipv4Interface>{}; };
    return endpoints;
}

// A UDP socket on a loopback address of the test's own, port 9000, standing where a
// printer would: it reads what the discovery sends and answers what the test says.
// Without sharing it holds the port as a program that does not allow sharing would.
class DatagramPeer {
  public:
    explicit DatagramPeer(const char *address, bool shareable = true) {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        if (shareable) {
            setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        }
        const sockaddr_in local = Ipv4SocketAddress(Address(address), kDiscoveryPort);
        bound_ = bind(fd_, reinterpret_cast<const sockaddr *>(&local), sizeof local) == 0;
    }
    ~DatagramPeer() { close(fd_); }

    bool bound() const { return bound_; }

    // The next datagram; empty after 20 s without one.
    std::vector<uint8_t> Receive() {
        pollfd ready{fd_, POLLIN, 0};
        if (poll(&ready, 1, 20000) != 1) {
            return {};
        }
        std::vector<uint8_t> buffer(512);
        socklen_t length = sizeof from_;
        const ssize_t n = recvfrom(fd_, buffer.data(), buffer.size(), 0,
                                   reinterpret_cast<sockaddr *>(&from_), &length);
        buffer.resize(n < 0 ? 0 : static_cast<size_t>(n));
        return buffer;
    }
    // The next datagram of the given length, passing over the others.
    std::vector<uint8_t> ReceiveOfLength(size_t length) {
        for (;;) {
            std::vector<uint8_t> datagram = Receive();
            if (datagram.empty() || datagram.size() == length) {
                return datagram;
            }
        }
    }
    const sockaddr_in &lastSender() const { return from_; }

    // To the sender of the last datagram received.
    void Answer(const std::vector<uint8_t> &datagram) {
        sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr *>(&from_),
               sizeof from_);
    }

  private:
    int fd_ = -1;
    bool bound_ = false;
    sockaddr_in from_{};
};

}  // namespace nettest
