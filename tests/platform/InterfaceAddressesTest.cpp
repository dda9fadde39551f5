/*
 * Checks how netlink answers are parsed and how addresses are added and deleted. The parser tests
 * need no network: Messages lays out dumps and acknowledgements byte by byte, and the tests then
 * cut or falsify them. The other tests work on a veth pair in a private network, where Held looks
 * up what the system reports after each change. Addresses are in host order, and the calls that
 * change them give 0 or a positive errno value.
 */
#include "platform/InterfaceAddresses.h"
#include "platform/RouteNetlink.h"

#include "tests/support/PrivateNetwork.h"

#include <arpa/inet.h>
#include <linux/if_addr.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// One read of an address dump or an acknowledgement, built message by message.
class Messages {
  public:
    // Appends one address message. An empty local or valid leaves that attribute out altogether,
    // which is how the tests make incomplete messages.
    Messages &address(int family, unsigned index, int prefix, std::optional<uint32_t> local,
                      std::optional<uint32_t> valid, uint32_t flags = 0) {
        std::vector<uint8_t> attributes;
        auto add = [&](uint16_t type, const void *value, size_t size) {
            std::vector<uint8_t> attribute(RTA_SPACE(size));
            // The length in the head leaves out the padding, while the buffer includes it, so the
            // next attribute starts aligned. A 4-byte value gives a length of 8: 4 for the head
            // and 4 for the value.
            rtattr head{static_cast<unsigned short>(RTA_LENGTH(size)), type};
            std::memcpy(attribute.data(), &head, sizeof head);
            std::memcpy(attribute.data() + RTA_LENGTH(0), value, size);
            attributes.insert(attributes.end(), attribute.begin(), attribute.end());
        };
        if (local) {
            // Netlink carries the address in network order, so 0x0A000005 goes out as the bytes
            // 10, 0, 0, 5.
            const uint32_t network = htonl(*local);
            add(IFA_LOCAL, &network, sizeof network);
        }
        if (valid) {
            // The same number serves as the preferred and the valid lifetime; the two time stamps
            // stay 0.
            ifa_cacheinfo cache{*valid, *valid, 0, 0};
            add(IFA_CACHEINFO, &cache, sizeof cache);
        }
        // The flags go only into this attribute; the older flag byte in the message itself stays
        // 0.
        add(IFA_FLAGS, &flags, sizeof flags);
        ifaddrmsg message{};
        message.ifa_family = static_cast<uint8_t>(family);
        message.ifa_prefixlen = static_cast<uint8_t>(prefix);
        message.ifa_index = index;
        std::vector<uint8_t> body(NLMSG_ALIGN(sizeof message));
        std::memcpy(body.data(), &message, sizeof message);
        body.insert(body.end(), attributes.begin(), attributes.end());
        return append(RTM_NEWADDR, 1, body);
    }
    // The error is stored as given, so callers pass it negative, as the kernel sends it. The copy
    // of the request's header inside the answer stays zero; the sequence stands in the outer
    // header.
    Messages &acknowledgement(uint32_t sequence, int error) {
        std::vector<uint8_t> body(sizeof(nlmsgerr));
        nlmsgerr answer{};
        answer.error = error;
        std::memcpy(body.data(), &answer, sizeof answer);
        return append(NLMSG_ERROR, sequence, body);
    }
    Messages &done() { return append(NLMSG_DONE, 1, std::vector<uint8_t>(sizeof(int))); }
    std::vector<uint8_t> &bytes() { return bytes_; }

  private:
    Messages &append(uint16_t type, uint32_t sequence, const std::vector<uint8_t> &body) {
        // The buffer is padded to netlink's alignment so that messages can follow one another,
        // while the length in the header counts only header and body.
        std::vector<uint8_t> message(NLMSG_SPACE(body.size()));
        nlmsghdr header{};
        header.nlmsg_len = static_cast<uint32_t>(NLMSG_LENGTH(body.size()));
        header.nlmsg_type = type;
        header.nlmsg_seq = sequence;
        std::memcpy(message.data(), &header, sizeof header);
        std::memcpy(message.data() + NLMSG_HDRLEN, body.data(), body.size());
        bytes_.insert(bytes_.end(), message.begin(), message.end());
        return *this;
    }
    std::vector<uint8_t> bytes_;
};

constexpr uint32_t kTemporary = 0xC0A87BFD;  // 192.168.123.253

TEST(InterfaceAddressesTest, ParsesIpv4AddressesWithTheirLifetimeAndTheEndOfTheDump) {
    Messages dump;
    // The IPv6 message stands between the two IPv4 ones, so it has to be skipped without ending
    // the walk.
    dump.address(AF_INET, 2, 24, 0x0A000005, kForeverLifetime, IFA_F_PERMANENT)
        .address(AF_INET6, 2, 64, 1, 100)
        .address(AF_INET, 2, 24, kTemporary, 86);
    bool done = false;
    std::vector<InterfaceAddress> found =
        ParseAddressMessages(dump.bytes().data(), dump.bytes().size(), done);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].address, 0x0A000005u);
    EXPECT_EQ(found[0].interfaceIndex, 2u);
    EXPECT_EQ(found[0].prefixLength, 24);
    EXPECT_TRUE(found[0].permanent);
    EXPECT_EQ(found[1].address, kTemporary);
    EXPECT_EQ(found[1].validSeconds, 86u);
    EXPECT_FALSE(found[1].permanent);
    EXPECT_FALSE(done);
    // The same bytes with the end mark added: only now may the parser report the dump as complete.
    // Without that mark a reader has to expect more messages.
    dump.done();
    ParseAddressMessages(dump.bytes().data(), dump.bytes().size(), done);
    EXPECT_TRUE(done);
}

// Damage must cost no more than the message it sits in, and nothing may be read past the given
// size.
TEST(InterfaceAddressesTest, DamagedDumpsGiveWhatIsWhole) {
    Messages whole;
    whole.address(AF_INET, 3, 24, kTemporary, 50);
    const std::vector<uint8_t> one = whole.bytes();
    bool done = false;
    // Cut inside the message, and a message that claims more bytes than were read.
    EXPECT_TRUE(ParseAddressMessages(one.data(), one.size() - 4, done).empty());
    std::vector<uint8_t> lying = one;
    // The length is the first field of the header. This message has 60 bytes, so it now claims
    // 124.
    const uint32_t tooLong = static_cast<uint32_t>(one.size() + 64);
    std::memcpy(lying.data(), &tooLong, sizeof tooLong);
    EXPECT_TRUE(ParseAddressMessages(lying.data(), lying.size(), done).empty());
    // An attribute that claims to run past its message ends the attributes, not the walk.
    Messages second;
    second.address(AF_INET, 4, 16, 0x0A0B0000, std::nullopt);
    std::vector<uint8_t> broken = one;
    // The header takes 16 bytes and the address part 8, so the first attribute, the one with the
    // address, begins at byte 24 with its own length. With that length spoilt the first message
    // loses its address, and only the second, on interface 4, is reported.
    const size_t firstAttribute = NLMSG_HDRLEN + NLMSG_ALIGN(sizeof(ifaddrmsg));
    const unsigned short hugeAttribute = 0x7FFF;
    std::memcpy(broken.data() + firstAttribute, &hugeAttribute, sizeof hugeAttribute);
    broken.insert(broken.end(), second.bytes().begin(), second.bytes().end());
    const std::vector<InterfaceAddress> found =
        ParseAddressMessages(broken.data(), broken.size(), done);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].interfaceIndex, 4u);
    // A message without an address says nothing.
    Messages bare;
    bare.address(AF_INET, 5, 24, std::nullopt, 10);
    EXPECT_TRUE(ParseAddressMessages(bare.bytes().data(), bare.bytes().size(), done).empty());
    // No input in this test held an end mark, so the flag has to be untouched after all the calls.
    EXPECT_FALSE(done);
}

// The expected value is 0 for success, a positive errno value for a refusal, and -1 when the bytes
// hold no whole answer to the request.
struct AcknowledgementCase {
    const char *name;
    uint32_t sequenceSent;
    int errorSent;
    size_t cut;  // bytes taken off the end
    int expected;
};

void PrintTo(const AcknowledgementCase &test, std::ostream *os) {
    *os << test.name;
}

class Acknowledgements : public ::testing::TestWithParam<AcknowledgementCase> {};

TEST_P(Acknowledgements, AreReadForTheirOwnRequestOnly) {
    Messages answer;
    answer.acknowledgement(GetParam().sequenceSent, GetParam().errorSent);
    std::vector<uint8_t> bytes = answer.bytes();
    bytes.resize(bytes.size() - GetParam().cut);
    // The reader always asks for request 7, so an answer numbered 8 must not count, whatever error
    // it carries.
    EXPECT_EQ(ParseAcknowledgement(bytes.data(), bytes.size(), 7), GetParam().expected);
}

// The truncated case takes off the whole body and leaves just the 16-byte header, which still
// names request 7 but has no error to read.
INSTANTIATE_TEST_SUITE_P(
    Answers, Acknowledgements,
    ::testing::Values(AcknowledgementCase{"Done", 7, 0, 0, 0},
                      AcknowledgementCase{"NotPermitted", 7, -EPERM, 0, EPERM},
                      AcknowledgementCase{"AlreadyThere", 7, -EEXIST, 0, EEXIST},
                      AcknowledgementCase{"AnotherRequest", 8, -EPERM, 0, -1},
                      AcknowledgementCase{"PositiveNonsense", 7, 5, 0, EIO},
                      AcknowledgementCase{"Truncated", 7, 0, sizeof(nlmsgerr), -1}),
    [](const auto &info) { return std::string(info.param.name); });

// Gives the whole entry, so that callers can check prefix and lifetime too, or nothing when the
// interface does not hold the address.
std::optional<InterfaceAddress> Held(unsigned index, uint32_t address) {
    for (const InterfaceAddress &held : ReadInterfaceAddresses()) {
        if (held.interfaceIndex == index && held.address == address) {
            return held;
        }
    }
    return std::nullopt;
}

// Each step needs the state the one before left: the second add needs the first, and the second
// delete needs the address gone.
TEST(InterfaceAddressesTest, AddsATemporaryAddressBesideTheOwnAndDeletesExactlyIt) {
    ExpectPassed(RunInPrivateNetwork([]() -> std::string {
        if (!SetUpNetwork(
                "ip link add korvex0 type veth peer name korvex1 && ip link set korvex0 up && "
                "ip addr add 10.0.0.5/24 dev korvex0")) {
            return SkipText("no veth pair here");
        }
        const unsigned index = if_nametoindex("korvex0");
        if (AddInterfaceAddress(index, kTemporary, 24, 90) != 0) {
            return "the address was not added";
        }
        const std::optional<InterfaceAddress> added = Held(index, kTemporary);
        // The kernel counts the lifetime down, so anything from 80 to 90 passes and a slow machine
        // has ten seconds to spare.
        if (!added || added->prefixLength != 24 || added->permanent || added->validSeconds > 90 ||
            added->validSeconds < 80) {
            return "the address is not there with its lifetime";
        }
        const std::optional<InterfaceAddress> own = Held(index, 0x0A000005);
        if (!own || !own->permanent || own->validSeconds != kForeverLifetime) {
            return "the interface's own address changed";
        }
        if (AddInterfaceAddress(index, kTemporary, 24, 90) != EEXIST) {
            return "adding it twice was not refused";
        }
        if (DeleteInterfaceAddress(index, kTemporary, 24) != 0 || Held(index, kTemporary)) {
            return "the address was not deleted";
        }
        if (!Held(index, 0x0A000005)) {
            return "deleting took the interface's own address";
        }
        // With the address already gone, the kernel's own error has to come through unchanged.
        if (DeleteInterfaceAddress(index, kTemporary, 24) != EADDRNOTAVAIL) {
            return "deleting a missing address was not refused";
        }
        // An IPv4 address has 32 bits, so a prefix of 40 is invalid.
        if (AddInterfaceAddress(index, kTemporary, 40, 90) != EINVAL) {
            return "a prefix longer than 32 was sent";
        }
        return "";
    }));
}

TEST(InterfaceAddressesTest, WithoutTheRightNothingChanges) {
    ExpectPassed(RunInPrivateNetwork([]() -> std::string {
        if (!SetUpNetwork(
                "ip link add korvex0 type veth peer name korvex1 && ip link set korvex0 up")) {
            return SkipText("no veth pair here");
        }
        // The pair has to exist first, since making it needs the very right that is dropped here.
        if (!DropNetworkAdminRight()) {
            return SkipText("the right cannot be dropped here");
        }
        const unsigned index = if_nametoindex("korvex0");
        if (AddInterfaceAddress(index, kTemporary, 24, 90) != EPERM) {
            return "adding without the right was not refused with EPERM";
        }
        // Reading the addresses needs no special right, so the check still works after the drop.
        if (Held(index, kTemporary)) {
            return "the address was added without the right";
        }
        return "";
    }));
}

}  // namespace
