/*
 * Builds rtnetlink requests and carries them over a socket with a one-second receive timeout. A
 * request grows in a byte buffer as attributes are appended, and its length is written last by
 * Finished. From there a dump is read until the caller's parser reports the end, while a change
 * goes through ExchangeRouteRequest, which waits for the acknowledgement that bears its sequence
 * number.
 */
#include "platform/RouteNetlink.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

int OpenRouteLink() {
    int link = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (link >= 0) {
        timeval limit{1, 0};
        setsockopt(link, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    return link;
}

uint32_t NextRouteSequence() {
    static std::atomic<uint32_t> sequence{1};
    return ++sequence;
}

void RouteRequest::Attribute(uint16_t type, const void *value, size_t size) {
    rtattr attribute{};
    attribute.rta_type = type;
    // rta_len leaves out the padding, while the buffer grows by the padded size so that the next
    // attribute starts aligned. Six bytes of value give a length of 10 but take 12; resize fills
    // the gap with zeros.
    attribute.rta_len = static_cast<unsigned short>(RTA_LENGTH(size));
    const size_t at = bytes_.size();
    bytes_.resize(at + RTA_SPACE(size));
    std::memcpy(bytes_.data() + at, &attribute, sizeof attribute);
    std::memcpy(bytes_.data() + at + RTA_LENGTH(0), value, size);
}

void RouteRequest::Address(uint16_t type, uint32_t address) {
    const uint32_t network = htonl(address);
    Attribute(type, &network, sizeof network);
}

const std::vector<uint8_t> &RouteRequest::Finished() {
    // The length is known only once the attributes are in. The reference returned is to the
    // request's own buffer, so the request must outlive its use.
    const uint32_t length = static_cast<uint32_t>(bytes_.size());
    std::memcpy(bytes_.data() + offsetof(nlmsghdr, nlmsg_len), &length, sizeof length);
    return bytes_;
}

bool ReadRouteDump(
    int link, const std::vector<uint8_t> &request,
    const std::function<void(const uint8_t *data, size_t length, bool &done)> &parse) {
    if (send(link, request.data(), request.size(), MSG_NOSIGNAL) < 0) {
        return false;
    }
    std::vector<uint8_t> buffer(size_t{64} * 1024);
    bool done = false;
    while (!done) {
        const ssize_t got = recv(link, buffer.data(), buffer.size(), 0);
        // A timeout also ends up here, as a negative result.
        if (got <= 0) {
            return false;
        }
        parse(buffer.data(), static_cast<size_t>(got), done);
    }
    return true;
}

int ParseAcknowledgement(const uint8_t *data, size_t length, uint32_t sequence) {
    int result = -1;
    ForEachRouteMessage(data, length,
                        [&](const nlmsghdr &header, const uint8_t *body, size_t size) {
                            if (header.nlmsg_type != NLMSG_ERROR || header.nlmsg_seq != sequence) {
                                return true;
                            }
                            int error = 0;
                            if (size < sizeof error) {
                                return true;
                            }
                            // A value of -17 gives 17 and 0 stays 0; a positive value, or one
                            // below -4095, gives EIO, so a found answer is never mistaken for the
                            // -1 of none.
                            std::memcpy(&error, body, sizeof error);
                            // The kernel gives a negative error number, 0 for an acknowledgement.
                            result = error <= 0 && error > -4096 ? -error : EIO;
                            return false;
                        });
    return result;
}

int ExchangeRouteRequest(const std::vector<uint8_t> &request, uint32_t sequence) {
    const int link = OpenRouteLink();
    if (link < 0) {
        return errno;
    }
    int result = EIO;
    if (send(link, request.data(), request.size(), MSG_NOSIGNAL) >= 0) {
        std::vector<uint8_t> buffer(size_t{16} * 1024);
        for (;;) {
            const ssize_t got = recv(link, buffer.data(), buffer.size(), 0);
            if (got <= 0) {
                break;
            }
            result = ParseAcknowledgement(buffer.data(), static_cast<size_t>(got), sequence);
            if (result >= 0) {
                break;
            }
            // The messages held no answer to this request, so reading goes on; EIO is put back in
            // case the next read fails.
            result = EIO;
        }
    } else {
        // Taken before close, which may change errno.
        result = errno;
    }
    close(link);
    return result;
}
