/*
 * Reads the kernel's IPv4 neighbour table over rtnetlink and deletes learnt entries from it. A
 * flush opens one route socket, dumps the table through ReadTable and ParseNeighbourMessages, lets
 * EntriesToFlush choose, and sends a delete request for each chosen entry over the same socket.
 * The parsing and the choice touch no socket and work on the data handed to them. IP addresses are
 * turned to host order when parsed and back to network order when a delete is built.
 */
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

// Laid out as the bytes go on the wire: 16 of header, 12 of message, then room for one attribute
// with an IPv4 address. nlmsg_len decides how much of it is sent.
struct NeighbourRequest {
    nlmsghdr header;
    ndmsg message;
    alignas(NLMSG_ALIGNTO) char attributes[RTA_SPACE(sizeof(uint32_t))];
};

// The dump of the whole IPv4 table; empty when it could not be read to its end.
std::vector<NeighbourEntry> ReadTable(int link) {
    NeighbourRequest request{};
    // 28 bytes: the dump request goes out without the attribute space.
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ndmsg));
    request.header.nlmsg_type = RTM_GETNEIGH;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.message.ndm_family = AF_INET;
    if (send(link, &request, request.header.nlmsg_len, MSG_NOSIGNAL) < 0) {
        return {};
    }
    std::vector<NeighbourEntry> table;
    std::vector<uint8_t> buffer(size_t{64} * 1024);
    bool done = false;
    // The table may span several datagrams; done carries over between reads until the parser meets
    // the end message.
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

// Asks for no acknowledgement and ignores the result of send, so a refused deletion does not hold
// up the next one.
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
    // 8 bytes, the attribute header and the address; the kernel finds the entry by this address
    // and the interface index.
    destination->rta_len = RTA_LENGTH(sizeof(uint32_t));
    uint32_t address = htonl(entry.ip);
    std::memcpy(RTA_DATA(destination), &address, sizeof address);
    send(link, &request, request.header.nlmsg_len, MSG_NOSIGNAL);
}

}  // namespace

// Walked by hand rather than with NLMSG_OK / RTA_OK, whose mixed signed and unsigned
// comparisons do not pass the warnings, and copied out so that no field is read unaligned.
std::vector<NeighbourEntry> ParseNeighbourMessages(const uint8_t *data, size_t length, bool &done) {
    std::vector<NeighbourEntry> entries;
    size_t at = 0;
    // Needs at <= length, as the unsigned subtraction would wrap otherwise; the check at the end
    // of the loop keeps it so.
    while (length - at >= sizeof(nlmsghdr)) {
        nlmsghdr header;
        std::memcpy(&header, data + at, sizeof header);
        // A length shorter than the header or longer than the remaining bytes cannot be walked
        // past, so parsing stops with the entries found so far.
        if (header.nlmsg_len < sizeof(nlmsghdr) || header.nlmsg_len > length - at) {
            break;
        }
        if (header.nlmsg_type == NLMSG_DONE || header.nlmsg_type == NLMSG_ERROR) {
            done = true;
            break;
        }
        const size_t messageStart = at + NLMSG_HDRLEN;
        const size_t messageEnd = at + header.nlmsg_len;
        if (header.nlmsg_type == RTM_NEWNEIGH && messageEnd - messageStart >= sizeof(ndmsg)) {
            ndmsg message;
            std::memcpy(&message, data + messageStart, sizeof message);
            size_t attributeAt = messageStart + NLMSG_ALIGN(sizeof(ndmsg));
            // Attributes are bounded by their own message, not by the buffer. Padding may carry
            // attributeAt beyond messageEnd, which is why the test adds instead of subtracting.
            while (message.ndm_family == AF_INET && attributeAt + sizeof(rtattr) <= messageEnd) {
                rtattr attribute;
                std::memcpy(&attribute, data + attributeAt, sizeof attribute);
                if (attribute.rta_len < sizeof(rtattr) ||
                    attribute.rta_len > messageEnd - attributeAt) {
                    break;
                }
                // Only a destination of exactly four bytes makes an entry; a message without one
                // adds nothing.
                if (attribute.rta_type == NDA_DST &&
                    attribute.rta_len == RTA_LENGTH(sizeof(uint32_t))) {
                    uint32_t address = 0;
                    std::memcpy(&address, data + attributeAt + RTA_LENGTH(0), sizeof address);
                    entries.push_back({message.ndm_ifindex, ntohl(address), message.ndm_state});
                }
                attributeAt += RTA_ALIGN(attribute.rta_len);
            }
        }
        at += NLMSG_ALIGN(header.nlmsg_len);
        if (at > length) {
            break;
        }
    }
    return entries;
}

// Works in two passes, because entries listed before the one for ip may be on the same interface.
// If ip and a second address are on interface 2 and a third is on interface 3, the first two are
// returned. An ip that is not in the table gives an empty result.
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
        // The state matters only for what is removed: a permanent entry for ip still selects its
        // interface but stays itself.
        if (onInterface && (entry.state & (NUD_PERMANENT | NUD_NOARP)) == 0) {
            flushed.push_back(entry);
        }
    }
    return flushed;
}

namespace {

// Returns -1 on failure; otherwise the caller closes the socket.
int OpenRouteLink() {
    int link = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (link >= 0) {
        // The kernel answers at once; the limit only guards against a dump that never ends.
        timeval limit{1, 0};
        setsockopt(link, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    return link;
}

}  // namespace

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
    // ReadTable used 1 for the dump on this socket, so the deletions count from 2.
    uint32_t sequence = 2;
    // The table is read and the choice made before the first deletion goes out, so the loop runs
    // over a finished copy.
    for (const NeighbourEntry &entry : EntriesToFlush(ReadTable(link), ip)) {
        DeleteEntry(link, entry, sequence++);
    }
    close(link);
}
