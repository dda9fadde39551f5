#include "platform/Neighbours.h"

#include "platform/RouteNetlink.h"

#include <arpa/inet.h>
#include <linux/neighbour.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

ndmsg Ipv4Message(int interfaceIndex) {
    ndmsg message{};
    message.ndm_family = AF_INET;
    message.ndm_ifindex = interfaceIndex;
    return message;
}

// The dump of the whole IPv4 table; empty when it could not be read to its end.
std::vector<NeighbourEntry> ReadTable(int link) {
    RouteRequest request(RTM_GETNEIGH, NLM_F_REQUEST | NLM_F_DUMP, 1, Ipv4Message(0));
    std::vector<NeighbourEntry> table;
    const bool read = ReadRouteDump(
        link, request.Finished(), [&](const uint8_t *data, size_t length, bool &done) {
            std::vector<NeighbourEntry> part = ParseNeighbourMessages(data, length, done);
            table.insert(table.end(), part.begin(), part.end());
        });
    return read ? table : std::vector<NeighbourEntry>{};
}

void DeleteEntry(int link, const NeighbourEntry &entry, uint32_t sequence) {
    RouteRequest request(RTM_DELNEIGH, NLM_F_REQUEST, sequence, Ipv4Message(entry.interfaceIndex));
    request.Address(NDA_DST, entry.ip);
    const std::vector<uint8_t> &bytes = request.Finished();
    send(link, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

}  // namespace

std::vector<NeighbourEntry> ParseNeighbourMessages(const uint8_t *data, size_t length, bool &done) {
    std::vector<NeighbourEntry> entries;
    ForEachRouteMessage(
        data, length, [&](const nlmsghdr &header, const uint8_t *body, size_t size) {
            if (header.nlmsg_type == NLMSG_DONE || header.nlmsg_type == NLMSG_ERROR) {
                done = true;
                return false;
            }
            if (header.nlmsg_type != RTM_NEWNEIGH || size < NLMSG_ALIGN(sizeof(ndmsg))) {
                return true;
            }
            ndmsg message;
            std::memcpy(&message, body, sizeof message);
            if (message.ndm_family != AF_INET) {
                return true;
            }
            const size_t skip = NLMSG_ALIGN(sizeof(ndmsg));
            ForEachRouteAttribute(
                body + skip, size - skip,
                [&](uint16_t type, const uint8_t *value, size_t valueSize) {
                    uint32_t address = 0;
                    if (type == NDA_DST && valueSize == sizeof address) {
                        std::memcpy(&address, value, sizeof address);
                        entries.push_back({message.ndm_ifindex, ntohl(address), message.ndm_state});
                    }
                });
            return true;
        });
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

std::vector<NeighbourEntry> ReadNeighbourTable() {
    int link = OpenRouteLink();
    if (link < 0) {
        return {};
    }
    std::vector<NeighbourEntry> table = ReadTable(link);
    close(link);
    return table;
}

void FlushNeighbourEntries(uint32_t ip) {
    int link = OpenRouteLink();
    if (link < 0) {
        return;
    }
    uint32_t sequence = 2;
    for (const NeighbourEntry &entry : EntriesToFlush(ReadTable(link), ip)) {
        DeleteEntry(link, entry, sequence++);
    }
    close(link);
}
