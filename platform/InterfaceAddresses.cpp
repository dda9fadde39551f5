/*
 * Lists, adds and deletes IPv4 addresses by exchanging rtnetlink messages with the kernel. An
 * operation builds its request as raw bytes in an AddressRequest and runs over its own short-lived
 * route socket. A listing feeds one datagram after another to ParseAddressMessages until that
 * reports the end; a change goes through Exchange, which reads until ParseAcknowledgement finds
 * the answer carrying the request's sequence number. Both parsers take plain bytes and share the
 * message walker. Addresses are in network order inside the messages and in host order outside
 * them.
 */
#include "platform/InterfaceAddresses.h"

#include <arpa/inet.h>
#include <linux/if_addr.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace {

// Walks netlink messages by hand rather than with NLMSG_OK / RTA_OK, whose mixed signed
// and unsigned comparisons do not pass the warnings; every field is copied out, so that
// nothing is read unaligned or past the bytes given.
template <typename Visit>
void ForEachMessage(const uint8_t *data, size_t length, Visit visit) {
    // The loop relies on at <= length: the subtraction is unsigned and would wrap to a huge value
    // otherwise.
    size_t at = 0;
    while (length - at >= sizeof(nlmsghdr)) {
        nlmsghdr header;
        std::memcpy(&header, data + at, sizeof header);
        // A length below the header size would make the body size wrap, and one beyond the
        // remaining bytes would lead the visitor past the buffer, so either ends the walk.
        if (header.nlmsg_len < sizeof(nlmsghdr) || header.nlmsg_len > length - at) {
            return;
        }
        // The visitor gets the body without its header and returns false to end the walk early.
        if (!visit(header, data + at + NLMSG_HDRLEN, header.nlmsg_len - NLMSG_HDRLEN)) {
            return;
        }
        // Messages start on 4-byte boundaries, but the last one may come without its padding. With
        // length 18 and a message of 18 bytes, at becomes 20, and the check below returns before
        // 18 - 20 can wrap.
        at += NLMSG_ALIGN(header.nlmsg_len);
        if (at > length) {
            return;
        }
    }
}

// The same walk one level down, over the attributes in a message body. The visitor cannot stop it,
// and a malformed attribute ends it while those already visited stand.
template <typename Visit>
void ForEachAttribute(const uint8_t *data, size_t length, Visit visit) {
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

// One rtnetlink request: the header, the address message, then its attributes.
class AddressRequest {
  public:
    // The vector starts zeroed, so padding goes out as zeros. The message length stays 0 here
    // because the attributes still to come change it; Finished fills it in.
    AddressRequest(uint16_t type, uint16_t flags, uint32_t sequence, const ifaddrmsg &message)
        : bytes_(NLMSG_LENGTH(sizeof(ifaddrmsg))) {
        nlmsghdr header{};
        header.nlmsg_type = type;
        header.nlmsg_flags = flags;
        header.nlmsg_seq = sequence;
        std::memcpy(bytes_.data(), &header, sizeof header);
        std::memcpy(bytes_.data() + NLMSG_HDRLEN, &message, sizeof message);
        bytes_.resize(NLMSG_ALIGN(bytes_.size()));
    }
    // rta_len counts the attribute header and the value without padding, while the buffer grows by
    // the padded size so that the next attribute starts aligned. A 4-byte address gives 8 for
    // both.
    void Attribute(uint16_t type, const void *value, size_t size) {
        rtattr attribute{};
        attribute.rta_type = type;
        attribute.rta_len = static_cast<unsigned short>(RTA_LENGTH(size));
        const size_t at = bytes_.size();
        bytes_.resize(at + RTA_SPACE(size));
        std::memcpy(bytes_.data() + at, &attribute, sizeof attribute);
        std::memcpy(bytes_.data() + at + RTA_LENGTH(0), value, size);
    }
    void Address(uint16_t type, uint32_t address) {
        const uint32_t network = htonl(address);
        Attribute(type, &network, sizeof network);
    }
    // To be called after the last attribute, since it stamps the size reached so far into the
    // header. An add request comes to 24 + 3 * 8 + 20 = 68 bytes. The reference points into this
    // object, which has to outlive its use.
    const std::vector<uint8_t> &Finished() {
        const uint32_t length = static_cast<uint32_t>(bytes_.size());
        std::memcpy(bytes_.data() + offsetof(nlmsghdr, nlmsg_len), &length, sizeof length);
        return bytes_;
    }

  private:
    std::vector<uint8_t> bytes_;
};

// The prefix is narrowed to one byte, so callers check it with ValidPrefix first.
ifaddrmsg Message(unsigned interfaceIndex, int prefixLength) {
    ifaddrmsg message{};
    message.ifa_family = AF_INET;
    message.ifa_prefixlen = static_cast<uint8_t>(prefixLength);
    message.ifa_scope = RT_SCOPE_UNIVERSE;
    message.ifa_index = interfaceIndex;
    return message;
}

// Returns the socket, which the caller closes, or -1 with errno set.
int OpenRouteLink() {
    int link = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (link >= 0) {
        // The kernel answers at once; the limit only guards against an answer that never
        // comes.
        timeval limit{1, 0};
        // With the limit a silent kernel makes recv fail after a second, which ends the callers'
        // read loops.
        setsockopt(link, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    return link;
}

// Sends the request and waits for the kernel's acknowledgement of it.
int Exchange(const std::vector<uint8_t> &request, uint32_t sequence) {
    const int link = OpenRouteLink();
    if (link < 0) {
        return errno;
    }
    // EIO stands for an exchange that ended without a usable answer, be it a timeout or a closed
    // link.
    int result = EIO;
    if (send(link, request.data(), request.size(), MSG_NOSIGNAL) >= 0) {
        std::vector<uint8_t> buffer(size_t{16} * 1024);
        for (;;) {
            const ssize_t got = recv(link, buffer.data(), buffer.size(), 0);
            if (got <= 0) {
                break;
            }
            // -1 means that this datagram held no answer to our sequence number. The result then
            // goes back to EIO, so that the -1 cannot leak out if the next read fails.
            result = ParseAcknowledgement(buffer.data(), static_cast<size_t>(got), sequence);
            if (result >= 0) {
                break;
            }
            result = EIO;
        }
    } else {
        // Saved before close, which may change errno.
        result = errno;
    }
    close(link);
    return result;
}

// The counter is shared by all threads, and the atomic increment keeps two of them from drawing
// the same number. The first one handed out is 2.
uint32_t NextSequence() {
    static std::atomic<uint32_t> sequence{1};
    return ++sequence;
}

// This range keeps the shift in AddInterfaceAddress below 32 and lets the prefix fit its byte in
// the message.
bool ValidPrefix(int prefixLength) {
    return prefixLength >= 0 && prefixLength <= 32;
}

}  // namespace

// done is only ever set here, not cleared, so the caller starts it at false and can carry it from
// one read to the next.
std::vector<InterfaceAddress> ParseAddressMessages(const uint8_t *data, size_t length, bool &done) {
    std::vector<InterfaceAddress> addresses;
    ForEachMessage(data, length, [&](const nlmsghdr &header, const uint8_t *body, size_t size) {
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
        // The header has room for the low eight flag bits only; an IFA_FLAGS attribute carries all
        // 32 and replaces them.
        uint32_t flags = message.ifa_flags;
        bool haveLocal = false, haveAddress = false;
        uint32_t local = 0, address = 0;
        const size_t skip = NLMSG_ALIGN(sizeof(ifaddrmsg));
        // Keeps size - skip from wrapping when the body ends before its attributes would start.
        if (size < skip) {
            return true;
        }
        ForEachAttribute(body + skip, size - skip,
                         [&](uint16_t type, const uint8_t *value, size_t valueSize) {
                             uint32_t word = 0;
                             // Handled ahead of the size check below, which lets only 4-byte
                             // values through; the lifetime record is 16 bytes long.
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
        // On a point-to-point link IFA_ADDRESS is the peer and IFA_LOCAL the interface's own
        // address, so the local one wins whichever order they came in.
        item.address = haveLocal ? local : address;
        item.permanent = (flags & IFA_F_PERMANENT) != 0;
        addresses.push_back(item);
        return true;
    });
    return addresses;
}

// Returns -1 when no matching answer is among the messages, which tells Exchange to read on; 0 and
// above are final results.
int ParseAcknowledgement(const uint8_t *data, size_t length, uint32_t sequence) {
    int result = -1;
    ForEachMessage(data, length, [&](const nlmsghdr &header, const uint8_t *body, size_t size) {
        if (header.nlmsg_type != NLMSG_ERROR || header.nlmsg_seq != sequence) {
            return true;
        }
        int error = 0;
        if (size < sizeof error) {
            return true;
        }
        // An answer of -17 becomes 17 (EEXIST) and 0 stays 0. Values outside the kernel's range of
        // error numbers, such as 5 or -5000, become EIO, so the result cannot be mistaken for the
        // -1 above.
        std::memcpy(&error, body, sizeof error);
        // The kernel gives a negative error number, 0 for an acknowledgement.
        result = error <= 0 && error > -4096 ? -error : EIO;
        return false;
    });
    return result;
}

std::vector<InterfaceAddress> ReadInterfaceAddresses() {
    const int link = OpenRouteLink();
    if (link < 0) {
        return {};
    }
    const uint32_t sequence = NextSequence();
    ifaddrmsg message{};
    message.ifa_family = AF_INET;
    AddressRequest request(RTM_GETADDR, NLM_F_REQUEST | NLM_F_DUMP, sequence, message);
    const std::vector<uint8_t> &bytes = request.Finished();
    std::vector<InterfaceAddress> addresses;
    if (send(link, bytes.data(), bytes.size(), MSG_NOSIGNAL) >= 0) {
        std::vector<uint8_t> buffer(size_t{64} * 1024);
        bool done = false;
        // A long list comes in several datagrams, so the parts are gathered until the end message
        // shows up.
        while (!done) {
            const ssize_t got = recv(link, buffer.data(), buffer.size(), 0);
            if (got <= 0) {
                // A dump that breaks off is dropped whole, so that a partial list does not pass
                // for the full one.
                addresses.clear();
                break;
            }
            std::vector<InterfaceAddress> part =
                ParseAddressMessages(buffer.data(), static_cast<size_t>(got), done);
            addresses.insert(addresses.end(), part.begin(), part.end());
        }
    }
    close(link);
    return addresses;
}

int AddInterfaceAddress(unsigned interfaceIndex, uint32_t address, int prefixLength,
                        uint32_t lifetimeSeconds) {
    if (!ValidPrefix(prefixLength)) {
        return EINVAL;
    }
    const uint32_t sequence = NextSequence();
    // CREATE with EXCL makes the kernel refuse an address that is already there instead of
    // changing it. ACK makes it answer on success too; without it Exchange would wait for its
    // timeout.
    AddressRequest request(RTM_NEWADDR, NLM_F_REQUEST | NLM_F_ACK | NLM_F_CREATE | NLM_F_EXCL,
                           sequence, Message(interfaceIndex, prefixLength));
    // Prefix 0 is set apart because shifting a 32-bit value by 32 is undefined. For prefix 24 the
    // mask is 0xFFFFFF00, so address 0x0A000114 gets the broadcast address 0x0A0001FF.
    const uint32_t mask = prefixLength == 0 ? 0 : ~uint32_t{0} << (32 - prefixLength);
    request.Address(IFA_LOCAL, address);
    request.Address(IFA_ADDRESS, address);
    request.Address(IFA_BROADCAST, address | ~mask);
    ifa_cacheinfo lifetime{};
    // The preferred time equals the valid time, so the address does not become deprecated before
    // it expires.
    lifetime.ifa_prefered = lifetimeSeconds;
    lifetime.ifa_valid = lifetimeSeconds;
    request.Attribute(IFA_CACHEINFO, &lifetime, sizeof lifetime);
    return Exchange(request.Finished(), sequence);
}

int DeleteInterfaceAddress(unsigned interfaceIndex, uint32_t address, int prefixLength) {
    if (!ValidPrefix(prefixLength)) {
        return EINVAL;
    }
    const uint32_t sequence = NextSequence();
    AddressRequest request(RTM_DELADDR, NLM_F_REQUEST | NLM_F_ACK, sequence,
                           Message(interfaceIndex, prefixLength));
    // The same pair that AddInterfaceAddress writes, so an address added there is matched here.
    request.Address(IFA_LOCAL, address);
    request.Address(IFA_ADDRESS, address);
    return Exchange(request.Finished(), sequence);
}
