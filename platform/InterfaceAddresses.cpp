#include "platform/InterfaceAddresses.h"

#include "platform/RouteNetlink.h"

#include <arpa/inet.h>
#include <linux/if_addr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

ifaddrmsg Message(unsigned interfaceIndex, int prefixLength) {
    ifaddrmsg message{};
    message.ifa_family = AF_INET;
    message.ifa_prefixlen = static_cast<uint8_t>(prefixLength);
    message.ifa_scope = RT_SCOPE_UNIVERSE;
    message.ifa_index = interfaceIndex;
    return message;
}

bool ValidPrefix(int prefixLength) {
    return prefixLength >= 0 && prefixLength <= 32;
}

}  // namespace

std::vector<InterfaceAddress> ParseAddressMessages(const uint8_t *data, size_t length, bool &done) {
    std::vector<InterfaceAddress> addresses;
    ForEachRouteMessage(
        data, length, [&](const nlmsghdr &header, const uint8_t *body, size_t size) {
            if (header.nlmsg_type == NLMSG_DONE || header.nlmsg_type == NLMSG_ERROR) {
                done = true;
                return false;
            }
            if (header.nlmsg_type != RTM_NEWADDR || size < sizeof(ifaddrmsg)) {
                return true;
            }
            ifaddrmsg message;
            std::memcpy(&message, body, sizeof message);
            if (message.ifa_family != AF_INET) {
                return true;
            }
            InterfaceAddress item;
            item.interfaceIndex = message.ifa_index;
            item.prefixLength = message.ifa_prefixlen;
            uint32_t flags = message.ifa_flags;
            bool haveLocal = false, haveAddress = false;
            uint32_t local = 0, address = 0;
            const size_t skip = NLMSG_ALIGN(sizeof(ifaddrmsg));
            if (size < skip) {
                return true;
            }
            ForEachRouteAttribute(
                body + skip, size - skip,
                [&](uint16_t type, const uint8_t *value, size_t valueSize) {
                    uint32_t word = 0;
                    if (type == IFA_CACHEINFO && valueSize >= sizeof(ifa_cacheinfo)) {
                        ifa_cacheinfo cache;
                        std::memcpy(&cache, value, sizeof cache);
                        item.validSeconds = cache.ifa_valid;
                        return;
                    }
                    if (valueSize != sizeof word) {
                        return;
                    }
                    std::memcpy(&word, value, sizeof word);
                    if (type == IFA_LOCAL) {
                        local = ntohl(word);
                        haveLocal = true;
                    } else if (type == IFA_ADDRESS) {
                        address = ntohl(word);
                        haveAddress = true;
                    } else if (type == IFA_FLAGS) {
                        flags = word;
                    }
                });
            if (!haveLocal && !haveAddress) {
                return true;
            }
            item.address = haveLocal ? local : address;
            item.permanent = (flags & IFA_F_PERMANENT) != 0;
            addresses.push_back(item);
            return true;
        });
    return addresses;
}

std::vector<InterfaceAddress> ReadInterfaceAddresses() {
    const int link = OpenRouteLink();
    if (link < 0) {
        return {};
    }
    const uint32_t sequence = NextRouteSequence();
    ifaddrmsg message{};
    message.ifa_family = AF_INET;
    RouteRequest request(RTM_GETADDR, NLM_F_REQUEST | NLM_F_DUMP, sequence, message);
    std::vector<InterfaceAddress> addresses;
    const bool read = ReadRouteDump(
        link, request.Finished(), [&](const uint8_t *data, size_t length, bool &done) {
            std::vector<InterfaceAddress> part = ParseAddressMessages(data, length, done);
            addresses.insert(addresses.end(), part.begin(), part.end());
        });
    close(link);
    if (!read) {
        addresses.clear();
    }
    return addresses;
}

int AddInterfaceAddress(unsigned interfaceIndex, uint32_t address, int prefixLength,
                        uint32_t lifetimeSeconds) {
    if (!ValidPrefix(prefixLength)) {
        return EINVAL;
    }
    const uint32_t sequence = NextRouteSequence();
    RouteRequest request(RTM_NEWADDR, NLM_F_REQUEST | NLM_F_ACK | NLM_F_CREATE | NLM_F_EXCL,
                         sequence, Message(interfaceIndex, prefixLength));
    const uint32_t mask = prefixLength == 0 ? 0 : ~uint32_t{0} << (32 - prefixLength);
    request.Address(IFA_LOCAL, address);
    request.Address(IFA_ADDRESS, address);
    request.Address(IFA_BROADCAST, address | ~mask);
    ifa_cacheinfo lifetime{};
    lifetime.ifa_prefered = lifetimeSeconds;
    lifetime.ifa_valid = lifetimeSeconds;
    request.Attribute(IFA_CACHEINFO, &lifetime, sizeof lifetime);
    return ExchangeRouteRequest(request.Finished(), sequence);
}

int DeleteInterfaceAddress(unsigned interfaceIndex, uint32_t address, int prefixLength) {
    if (!ValidPrefix(prefixLength)) {
        return EINVAL;
    }
    const uint32_t sequence = NextRouteSequence();
    RouteRequest request(RTM_DELADDR, NLM_F_REQUEST | NLM_F_ACK, sequence,
                         Message(interfaceIndex, prefixLength));
    request.Address(IFA_LOCAL, address);
    request.Address(IFA_ADDRESS, address);
    return ExchangeRouteRequest(request.Finished(), sequence);
}
