#include "platform/Neighbours.h"

#include <arpa/inet.h>
#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

struct NeighbourRequest {
    nlmsghdr header;
    ndmsg message;
    alignas(NLMSG_ALIGNTO) char attributes[RTA_SPACE(sizeof(uint32_t))];
};

// The dump of the whole IPv4 table; empty when it could not be read to its end.
std::vector<NeighbourEntry> ReadTable(int link) {
    NeighbourRequest request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ndmsg));
    request.header.nlmsg_type = RTM_GETNEIGH;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.message.ndm_family = AF_INET;
    if (send(link, &request, request.header.nlmsg_len, MSG_NOSIGNAL) < 0) {
        return {};
    }
    std::vector<NeighbourEntry> table;
    std::vector<uint8_t> buffer(64 * 1024);
    bool done = false;
    while (!done) {
        ssize_t got = recv(link, buffer.data(), buffer.size(), 0);
        if (got <= 0) {
            return {};
        }
        std::vector<NeighbourEntry> part =
            ParseNeighbourMessages(buffer.data(), static_cast<size_t>(got), done);
        table.insert(table.end(), part.begin(), part.end());
    }
    return table;
}

void DeleteEntry(int link, const NeighbourEntry &entry, uint32_t sequence) {
    NeighbourRequest request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ndmsg)) + RTA_SPACE(sizeof(uint32_t));
    request.header.nlmsg_type = RTM_DELNEIGH;
    request.header.nlmsg_flags = NLM_F_REQUEST;
    request.header.nlmsg_seq = sequence;
    request.message.ndm_family = AF_INET;
    request.message.ndm_ifindex = entry.interfaceIndex;
    auto *destination = reinterpret_cast<rtattr *>(request.attributes);
    destination->rta_type = NDA_DST;
    destination->rta_len = RTA_LENGTH(sizeof(uint32_t));
    uint32_t address = htonl(entry.ip);
    std::memcpy(RTA_DATA(destination), &address, sizeof address);
    send(link, &request, request.header.nlmsg_len, MSG_NOSIGNAL);
}

}  // namespace

std::vector<NeighbourEntry> ParseNeighbourMessages(const uint8_t *data, size_t length, bool &done) {
    std::vector<NeighbourEntry> entries;
    int left = static_cast<int>(std::min<size_t>(length, 1 << 30));
    for (auto *header = reinterpret_cast<const nlmsghdr *>(data); NLMSG_OK(header, left);
         header = NLMSG_NEXT(header, left)) {
        if (header->nlmsg_type == NLMSG_DONE || header->nlmsg_type == NLMSG_ERROR) {
            done = true;
            break;
        }
        if (header->nlmsg_type != RTM_NEWNEIGH || header->nlmsg_len < NLMSG_LENGTH(sizeof(ndmsg))) {
            continue;
        }
        const auto *message = static_cast<const ndmsg *>(NLMSG_DATA(header));
        if (message->ndm_family != AF_INET) {
            continue;
        }
        int attributesLeft = static_cast<int>(header->nlmsg_len - NLMSG_LENGTH(sizeof(ndmsg)));
        for (auto *attribute = reinterpret_cast<const rtattr *>(
                 reinterpret_cast<const uint8_t *>(message) + NLMSG_ALIGN(sizeof(ndmsg)));
             RTA_OK(attribute, attributesLeft); attribute = RTA_NEXT(attribute, attributesLeft)) {
            if (attribute->rta_type == NDA_DST && RTA_PAYLOAD(attribute) == sizeof(uint32_t)) {
                uint32_t address = 0;
                std::memcpy(&address, RTA_DATA(attribute), sizeof address);
                entries.push_back({message->ndm_ifindex, ntohl(address), message->ndm_state});
            }
        }
    }
    return entries;
}

std::vector<NeighbourEntry> EntriesToFlush(const std::vector<NeighbourEntry> &table, uint32_t ip) {
    std::vector<int> interfaces;
    for (const NeighbourEntry &entry : table) {
        if (entry.ip == ip) {
            interfaces.push_back(entry.interfaceIndex);
        }
    }
    std::vector<NeighbourEntry> flushed;
    for (const NeighbourEntry &entry : table) {
        bool onInterface = std::find(interfaces.begin(), interfaces.end(), entry.interfaceIndex) !=
                           interfaces.end();
        if (onInterface && (entry.state & (NUD_PERMANENT | NUD_NOARP)) == 0) {
            flushed.push_back(entry);
        }
    }
    return flushed;
}

void FlushNeighbourEntries(uint32_t ip) {
    int link = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (link < 0) {
        return;
    }
    // The kernel answers at once; the limit only guards against a table that never ends.
    timeval limit{1, 0};
    setsockopt(link, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    uint32_t sequence = 2;
    for (const NeighbourEntry &entry : EntriesToFlush(ReadTable(link), ip)) {
        DeleteEntry(link, entry, sequence++);
    }
    close(link);
}
