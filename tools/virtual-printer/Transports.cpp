/*
 * Opens and closes sockets and sends replies for the printer's links, returning failures as text
 * with the system's reason. OpenBoundSocket takes a socket through address check, options, bind
 * and, for a stream, listen; a failed bind or listen closes it again. WriteReply sends until all
 * bytes have gone or an error ends it. Nothing is kept between calls.
 */
#include "tools/virtual-printer/Transports.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vprinter {

// Reads errno, so call it before anything else, such as close, can change it.
std::string SystemError(const std::string &what) {
    return what + ": " + std::strerror(errno);
}

void CloseFd(int &fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

std::string SocketAddress(const sockaddr_in &address) {
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
}

int OpenBoundSocket(int type, const std::string &address, int port, int &boundPort,
                    std::string &error) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1) {
        error = "not an IPv4 address: " + address;
        return -1;
    }
    int fd = socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = SystemError("cannot create a socket");
        return -1;
    }
    const int on = 1;
    // Without this a restart could fail to bind while old connections of the port linger in
    // TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (type == SOCK_DGRAM) {
        // Answers to askers outside the printer's subnet go by broadcast, out of the
        // interface the question came in by.
        setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
    }
    const std::string where = address + ":" + std::to_string(port);
    if (bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
        error = SystemError("cannot bind " + where);
        close(fd);
        return -1;
    }
    if (type == SOCK_STREAM && listen(fd, SOMAXCONN) != 0) {
        error = SystemError("cannot listen on " + where);
        close(fd);
        return -1;
    }
    // After port 0 only the system knows the number, so it is read back from the socket.
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &length);
    boundPort = ntohs(bound.sin_port);
    return fd;
}

std::string WriteReply(int fd, bool socket, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a peer that has gone into an error instead of SIGPIPE, and
        // MSG_DONTWAIT makes a full send buffer end the reply with EAGAIN rather than block the
        // caller.
        const ssize_t n =
            socket ? send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT)
                   : write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return SystemError("cannot send the reply");
        }
        done += static_cast<size_t>(n);
    }
    return {};
}

}  // namespace vprinter
