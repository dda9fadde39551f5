/*
 * Lists the machine's IPv4 interface addresses through getifaddrs and finds the interface of the
 * default route in the kernel's route table. DefaultRouteInterface only fetches the text;
 * ParseDefaultRouteInterface does the choosing and can be given any table text. Failures give an
 * empty list or an empty name.
 */
#include "platform/NetworkInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>

#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>

namespace {
// A missing or non-IPv4 address becomes 0, so an entry without a netmask needs no check by the
// caller.
uint32_t HostOrder(const sockaddr *address) {
    if (address == nullptr || address->sa_family != AF_INET) {
        return 0;
    }
    return ntohl(reinterpret_cast<const sockaddr_in *>(address)->sin_addr.s_addr);
}

// The whitespace-separated fields of one line.
std::vector<std::string_view> Fields(std::string_view line) {
    // The views point into the caller's text and are valid only as long as it is. Runs of blanks
    // count as one separator, and a blank line gives no fields.
    std::vector<std::string_view> fields;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) {
            ++at;
        }
        const size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t') {
            ++at;
        }
        if (at > start) {
            fields.push_back(line.substr(start, at - start));
        }
    }
    return fields;
}

// The whole text has to be a number: "12x" fails, and so does "0x10" in base 16, because
// from_chars takes no prefix.
bool Number(std::string_view text, int base, unsigned long &value) {
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, base);
    return error == std::errc() && stop == end && !text.empty();
}
}  // namespace

std::vector<Ipv4Interface> ListIpv4Interfaces() {
    std::vector<Ipv4Interface> interfaces;
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0) {
        return interfaces;
    }
    for (const ifaddrs *entry = list; entry != nullptr; entry = entry->ifa_next) {
        // Interfaces without an address are listed with a null one. An interface with several IPv4
        // addresses yields an item for each.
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
        // The broadcast address shares its storage with the peer address of point-to-point links,
        // so the flag has to be checked before it is read.
        if ((entry->ifa_flags & IFF_BROADCAST) != 0) {
            item.broadcast = HostOrder(entry->ifa_broadaddr);
        }
        interfaces.push_back(std::move(item));
    }
    freeifaddrs(list);
    return interfaces;
}

// Columns: Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT, the
// addresses as hexadecimal words.
std::string ParseDefaultRouteInterface(std::string_view routeTable) {
    constexpr size_t kInterface = 0, kDestination = 1, kFlags = 3, kMetric = 6, kMask = 7;
    std::string best;
    unsigned long bestMetric = std::numeric_limits<unsigned long>::max();
    bool header = true;
    size_t at = 0;
    while (at < routeTable.size()) {
        // The last line may lack its newline; at then ends up one past the size, which ends the
        // loop.
        size_t end = routeTable.find('\n', at);
        if (end == std::string_view::npos) {
            end = routeTable.size();
        }
        const std::vector<std::string_view> fields = Fields(routeTable.substr(at, end - at));
        at = end + 1;
        if (header) {
            header = false;
            if (fields.empty() || fields[kInterface] != "Iface") {
                return {};
            }
            continue;
        }
        unsigned long destination = 0, flags = 0, metric = 0, mask = 0;
        // Short or unreadable lines are skipped. The size check comes first, as it guards the
        // indexing after it.
        if (fields.size() <= kMask || !Number(fields[kDestination], 16, destination) ||
            !Number(fields[kFlags], 16, flags) || !Number(fields[kMetric], 10, metric) ||
            !Number(fields[kMask], 16, mask)) {
            continue;
        }
        // The mask is tested too, because a route to the lower half of all addresses also has
        // destination 0. Of two default routes with metrics 600 and 100 the second wins; on a tie
        // the earlier line stays.
        if (destination == 0 && mask == 0 && (flags & RTF_UP) != 0 && metric < bestMetric) {
            best = std::string(fields[kInterface]);
            bestMetric = metric;
        }
    }
    return best;
}

std::string DefaultRouteInterface() {
    std::ifstream file("/proc/net/route");
    if (!file) {
        return {};
    }
    // Read to its end as a stream, since files under /proc report no useful size.
    std::ostringstream text;
    text << file.rdbuf();
    return ParseDefaultRouteInterface(text.str());
}
