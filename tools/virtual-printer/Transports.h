#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

struct sockaddr_in;

namespace vprinter {

// The most one read of a link takes.
inline constexpr size_t kReadSize = 65536;

// What failed, with the system's reason (errno).
std::string SystemError(const std::string &what);
// Closes fd when it is open and marks it closed.
void CloseFd(int &fd);
// ADDRESS:PORT of an IPv4 socket address.
std::string SocketAddress(const sockaddr_in &address);
// Opens a non-blocking socket bound to address:port; port 0 lets the system choose. A
// stream socket listens, with a queue long enough that connections wait in it rather
// than be refused. Returns the socket and sets boundPort, or returns -1 with the reason
// in error.
int OpenBoundSocket(int type, const std::string &address, int port, int &boundPort,
                    std::string &error);
// Best effort: replies are a few bytes, and a peer that does not read them loses them.
std::string WriteReply(int fd, bool socket, std::span<const uint8_t> bytes);

}  // namespace vprinter
