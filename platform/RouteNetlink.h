#pragma once

#include <linux/netlink.h>
#include <linux/rtnetlink.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

// What the readers and writers of the kernel's routing tables (addresses, neighbours)
// share over rtnetlink: the socket, the requests, walking the messages of an answer,
// reading a dump to its end and waiting for the acknowledgement of a request.

// A NETLINK_ROUTE socket whose reads give up after a second: the kernel answers at once,
// the limit only guards against an answer that never comes. -1 (errno set) when none.
int OpenRouteLink();

// A sequence number no other request of this process carries.
uint32_t NextRouteSequence();

// One request: the header, the family's message (ifaddrmsg, ndmsg, ...), then its
// attributes.
class RouteRequest {
  public:
    template <typename Message>
    RouteRequest(uint16_t type, uint16_t flags, uint32_t sequence, const Message &message)
        : bytes_(NLMSG_LENGTH(sizeof(Message))) {
        nlmsghdr header{};
        header.nlmsg_type = type;
        header.nlmsg_flags = flags;
        header.nlmsg_seq = sequence;
        std::memcpy(bytes_.data(), &header, sizeof header);
        std::memcpy(bytes_.data() + NLMSG_HDRLEN, &message, sizeof message);
        bytes_.resize(NLMSG_ALIGN(bytes_.size()));
    }
    void Attribute(uint16_t type, const void *value, size_t size);
    // An IPv4 address given in host order.
    void Address(uint16_t type, uint32_t address);
    // The request with its length filled in.
    const std::vector<uint8_t> &Finished();

  private:
    std::vector<uint8_t> bytes_;
};

// Walks netlink messages by hand rather than with NLMSG_OK / RTA_OK, whose mixed signed
// and unsigned comparisons do not pass the warnings; every field is copied out, so that
// nothing is read unaligned or past the bytes given. visit(header, body, size) returns
// whether to go on.
template <typename Visit>
void ForEachRouteMessage(const uint8_t *data, size_t length, Visit visit) {
    size_t at = 0;
    while (length - at >= sizeof(nlmsghdr)) {
        nlmsghdr header;
        std::memcpy(&header, data + at, sizeof header);
        if (header.nlmsg_len < sizeof(nlmsghdr) || header.nlmsg_len > length - at) {
            return;
        }
        if (!visit(header, data + at + NLMSG_HDRLEN, header.nlmsg_len - NLMSG_HDRLEN)) {
            return;
        }
        at += NLMSG_ALIGN(header.nlmsg_len);
        if (at > length) {
            return;
        }
    }
}

// The attributes of a message body after its family's message; visit(type, value, size).
template <typename Visit>
void ForEachRouteAttribute(const uint8_t *data, size_t length, Visit visit) {
    size_t at = 0;
    while (length - at >= sizeof(rtattr)) {
        rtattr attribute;
        std::memcpy(&attribute, data + at, sizeof attribute);
        if (attribute.rta_len < sizeof(rtattr) || attribute.rta_len > length - at) {
            return;
        }
        visit(attribute.rta_type, data + at + RTA_LENGTH(0), attribute.rta_len - RTA_LENGTH(0));
        at += RTA_ALIGN(attribute.rta_len);
        if (at > length) {
            return;
        }
    }
}

// Sends a dump request on the link and hands every read of the answer to parse, which
// sets done once the dump's end is among it. False when the request could not be sent or
// a read failed before the end.
bool ReadRouteDump(
    int link, const std::vector<uint8_t> &request,
    const std::function<void(const uint8_t *data, size_t length, bool &done)> &parse);

// The kernel's answer to the request with this sequence number: 0 when it was carried
// out, the error number it gave, or -1 when the answer is not among the messages.
int ParseAcknowledgement(const uint8_t *data, size_t length, uint32_t sequence);

// Sends the request on a link of its own and waits for the kernel's acknowledgement of
// it: 0, or the error number (EIO when no answer came).
int ExchangeRouteRequest(const std::vector<uint8_t> &request, uint32_t sequence);
