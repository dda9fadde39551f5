/*
 * Tells whether the calling thread has a network namespace of its own, and moves an IPv4 address
 * on an interface to a new one. The namespace test compares the link texts under /proc. The move
 * finds the interface by its old address and then sets address and mask through ioctl calls. It
 * does not make the namespace test itself, so a caller has to ask first.
 */
#include "tools/virtual-printer/AddressChange.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/NetworkInterfaces.h"

namespace vprinter {

namespace {

// The link text identifies the namespace, so equal texts mean the same one. readlink adds no
// terminator, hence the explicit length; empty means it could not be read.
std::string NamespaceOf(const char *path) {
    char target[128];
    const ssize_t length = readlink(path, target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string();
}

// Returns 0 when the status file or its "PPid:" line is not there, which also ends the walk up the
// processes.
pid_t ParentOf(pid_t process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("PPid:", 0) == 0) {
            return static_cast<pid_t>(std::strtol(line.c_str() + 5, nullptr, 10));
        }
    }
    return 0;
}

std::string Dotted(uint32_t address) {
    in_addr in{htonl(address)};
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &in, text, sizeof text);
    return text;
}

// Serves for the mask as well, because the address and mask fields of ifreq share their storage.
// On false, errno holds the reason for the caller.
bool SetAddress(int fd, const std::string &name, unsigned long request, uint32_t address) {
    ifreq request_block{};
    std::strncpy(request_block.ifr_name, name.c_str(), IFNAMSIZ - 1);
    auto *socketAddress = reinterpret_cast<sockaddr_in *>(&request_block.ifr_addr);
    socketAddress->sin_family = AF_INET;
    socketAddress->sin_addr.s_addr = htonl(address);
    return ioctl(fd, request, &request_block) == 0;
}

}  // namespace

bool InPrivateNetworkNamespace() {
    // Namespaces belong to threads, so this asks for the calling thread and not for the process.
    const std::string own = NamespaceOf("/proc/thread-self/ns/net");
    if (own.empty()) {
        return false;
    }
    // Process 1 when it may be looked at; otherwise this process and the ones above it,
    // as far as they can be looked at: one of them started the namespace.
    if (const std::string machine = NamespaceOf("/proc/1/ns/net"); !machine.empty()) {
        return own != machine;
    }
    // Starts with the process's main thread, which catches a thread that changed namespace alone.
    // An unreadable link ends the walk with "no".
    for (pid_t process = getpid(); process > 1; process = ParentOf(process)) {
        const std::string theirs =
            NamespaceOf(("/proc/" + std::to_string(process) + "/ns/net").c_str());
        if (theirs.empty()) {
            return false;
        }
        if (theirs != own) {
            return true;
        }
    }
    return false;
}

std::string MoveInterfaceAddress(uint32_t oldIp, uint32_t newIp, uint32_t mask,
                                 std::string &interfaceName) {
    interfaceName.clear();
    for (const Ipv4Interface &interface : ListIpv4Interfaces()) {
        if (interface.address == oldIp && !interface.loopback) {
            interfaceName = interface.name;
            break;
        }
    }
    // The name was cleared at the start, so empty means that no interface other than loopback
    // matched.
    if (interfaceName.empty()) {
        return "no interface holds " + Dotted(oldIp);
    }
    // The socket sends nothing; it is only the handle the interface requests need.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return std::string("cannot create a socket: ") + std::strerror(errno);
    }
    // Setting the address replaces the interface's first one (with a mask of its class);
    // the mask then follows, and the broadcast address with it.
    std::string error;
    if (!SetAddress(fd, interfaceName, SIOCSIFADDR, newIp)) {
        error = "cannot give " + interfaceName + " the address " + Dotted(newIp) + ": " +
                std::strerror(errno);
    } else if (!SetAddress(fd, interfaceName, SIOCSIFNETMASK, mask)) {
        error = "cannot give " + interfaceName + " the mask " + Dotted(mask) + ": " +
                std::strerror(errno);
    }
    close(fd);
    return error;
}

}  // namespace vprinter
