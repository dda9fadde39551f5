#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/NetworkInterfaces.h"

// Where the discovery datagrams go and where the answers are awaited. The defaults are
// those of a real network; tests aim them at their own loopback addresses or at the
// interfaces of a network namespace of their own. Addresses in host order.
struct DiscoveryEndpoints {
    uint32_t localAddress = 0;  // 0: every local address
    uint16_t port = 9000;       // on the computer and on the printers
    // 255.255.255.255 goes out of every interface that is up and can broadcast, one
    // datagram each; any other address gets one datagram.
    std::vector<uint32_t> destinations = {0xFFFFFFFF};
    std::function<std::vector<Ipv4Interface>()> interfaces = ListIpv4Interfaces;
};

// A UDP socket that may broadcast, bound to the local address and port. SO_REUSEADDR
// lets it share the port with another program that allows the same (a virtual printer
// on this machine). -1 with errno set when it cannot be made or bound.
int OpenDiscoverySocket(const DiscoveryEndpoints &endpoints);
// The same for a socket that only sends: when the port cannot be bound, the socket is
// kept unbound and sends from whatever port the system chooses. -1 when no socket.
int OpenSendingSocket(const DiscoveryEndpoints &endpoints);

// Sends the datagram to every destination. A single datagram to 255.255.255.255 would
// leave by one interface at most, and not at all without a default route; so it is sent
// once out of each interface that is up, is not the loopback and can broadcast, from that
// interface's address. (A directed broadcast would not reach a printer whose subnet the
// computer does not have.)
struct SendOutcome {
    int sent = 0;       // datagrams the system took
    int lastError = 0;  // errno of the last failed send; ENETUNREACH when no interface fits
};
SendOutcome SendToPrinters(int socket, std::span<const uint8_t> datagram,
                           const DiscoveryEndpoints &endpoints);
