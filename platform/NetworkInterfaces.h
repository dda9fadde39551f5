#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The IPv4 addresses of this network namespace's interfaces, read without privilege.
// Addresses in host order (first octet most significant).
struct Ipv4Interface {
    std::string name;
    unsigned index = 0;
    uint32_t address = 0;
    uint32_t mask = 0;
    uint32_t broadcast = 0;  // 0 when the interface cannot broadcast
    bool up = false;
    bool running = false;  // up with its carrier (a cable, or both ends of a veth pair)
    bool loopback = false;
};

// One entry per IPv4 address (an interface with two addresses gives two entries), in the
// order the system lists them; empty when the list cannot be read.
std::vector<Ipv4Interface> ListIpv4Interfaces();

// The interface of the IPv4 default route with the lowest metric (the first of equals),
// from the text of /proc/net/route; empty when there is none or the text is not that table.
std::string ParseDefaultRouteInterface(std::string_view routeTable);
// The same, read from this network namespace; empty when it cannot be read.
std::string DefaultRouteInterface();
