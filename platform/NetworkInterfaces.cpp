#include "platform/NetworkInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace {
uint32_t HostOrder(const sockaddr *address) {
    if (address == nullptr || address->sa_family != AF_INET) {
        return 0;
    }
    return ntohl(reinterpret_cast<const sockaddr_in *>(address)->sin_addr.s_addr);
}
}  // namespace

std::vector<Ipv4Interface> ListIpv4Interfaces() {
    std::vector<Ipv4Interface> interfaces;
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0) {
        return interfaces;
    }
    for (const ifaddrs *entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        Ipv4Interface item;
        item.name = entry->ifa_name;
        item.index = if_nametoindex(entry->ifa_name);
        item.address = HostOrder(entry->ifa_addr);
        item.mask = HostOrder(entry->ifa_netmask);
        item.up = (entry->ifa_flags & IFF_UP) != 0;
        item.running = (entry->ifa_flags & IFF_RUNNING) != 0;
        item.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        if ((entry->ifa_flags & IFF_BROADCAST) != 0) {
            item.broadcast = HostOrder(entry->ifa_broadaddr);
        }
        interfaces.push_back(std::move(item));
    }
    freeifaddrs(list);
    return interfaces;
}
