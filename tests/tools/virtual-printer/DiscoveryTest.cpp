// The discovery datagrams: FIND answered with FOUND, SAVE applied only when it is ours.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/virtual-printer/VprinterTestSupport.h"
#include "tools/virtual-printer/Discovery.h"

namespace vprinter::test {
namespace {

// HandleDatagram gets the printer's identity and one datagram, sorts it as Find, Save or Ignored,
// and returns the reply to send, if there is one. A SAVE is applied to the identity in place,
// which is why the tests make a fresh one with Identity() and compare it afterwards.
// AnswerByBroadcast is a separate decision, made from the identity's address and mask and the
// asker's address.
std::vector<uint8_t> Bytes(const std::string &text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The values are chosen so that mistakes show: the two bytes of the port 1F90 differ, which
// reveals their order, and dhcp is on, so a SAVE that turns it off is visible.
NetworkIdentity Identity() {
    NetworkIdentity identity;
    identity.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    identity.ip = {192, 168, 123, 100};
    identity.mask = {255, 255, 255, 0};
    identity.gateway = {192, 168, 123, 1};
    identity.tcpPort = 0x1F90;
    identity.dhcp = true;
    return identity;
}

const std::vector<uint8_t> kSaveBody = Hex("00 00 0A 00 00 07 FF 00 00 00 0A 00 00 01 8C 23 00");

TEST(DiscoveryTest, FindIsAnsweredWithOneFoundOfItsIdentity) {
    NetworkIdentity identity = Identity();
    const DatagramOutcome outcome = HandleDatagram(identity, Bytes("QV0001FIND"));
    EXPECT_EQ(outcome.kind, DatagramKind::Find);
    EXPECT_FALSE(outcome.identityChanged);
    // The port 1F90 leaves as 90 1F, low byte first, and the closing 01 is DHCP on. The 11-byte
    // tag makes the reply 11 + 6 + 17 = 34 bytes.
    EXPECT_EQ(outcome.reply,
              Concat({Bytes("QV0001FOUND"), Hex("00 1A 2B 3C 4D 5E 00 00 C0 A8 7B 64 FF FF FF 00 "
                                                "C0 A8 7B 01 90 1F 01")}));
    EXPECT_EQ(outcome.reply.size(), kFoundLength);
}

TEST(DiscoveryTest, SaveWithItsMacTakesTheNewAddresses) {
    NetworkIdentity identity = Identity();
    const DatagramOutcome outcome = HandleDatagram(
        identity, Concat({Bytes("QV0001SAVE"), Hex("00 1A 2B 3C 4D 5E"), kSaveBody}));
    EXPECT_EQ(outcome.kind, DatagramKind::Save);
    EXPECT_TRUE(outcome.identityChanged);
    EXPECT_TRUE(outcome.reply.empty());
    EXPECT_EQ(identity.ip, (std::array<uint8_t, 4>{10, 0, 0, 7}));
    EXPECT_EQ(identity.mask, (std::array<uint8_t, 4>{255, 0, 0, 0}));
    EXPECT_EQ(identity.gateway, (std::array<uint8_t, 4>{10, 0, 0, 1}));
    EXPECT_FALSE(identity.dhcp);
    EXPECT_EQ(identity.tcpPort, 0x1F90);  // the port is not the SAVE's to change
}

struct IgnoredCase {
    const char *name;
    std::vector<uint8_t> datagram;
};

// GoogleTest finds this overload by argument type and prints the case's name on failure in place
// of its raw content.
void PrintTo(const IgnoredCase &c, std::ostream *os) {
    *os << c.name;
}

class IgnoredDatagramTest : public ::testing::TestWithParam<IgnoredCase> {};

TEST_P(IgnoredDatagramTest, ChangesNothingAndAnswersNothing) {
    NetworkIdentity identity = Identity();
    const DatagramOutcome outcome = HandleDatagram(identity, GetParam().datagram);
    EXPECT_EQ(outcome.kind, DatagramKind::Ignored);
    EXPECT_FALSE(outcome.identityChanged);
    EXPECT_TRUE(outcome.reply.empty());
    const NetworkIdentity unchanged = Identity();
    EXPECT_EQ(identity.ip, unchanged.ip);
    EXPECT_EQ(identity.mask, unchanged.mask);
    EXPECT_EQ(identity.gateway, unchanged.gateway);
    EXPECT_EQ(identity.dhcp, unchanged.dhcp);
}

// Each case is one step away from a datagram that would be acted on, or is another printer's
// reply. The length has to be exact: a SAVE of 32 or 34 bytes is ignored although its MAC matches,
// and so is a FIND with one byte more. The tag is compared with its case and its digits.
INSTANTIATE_TEST_SUITE_P(
    Datagrams, IgnoredDatagramTest,
    ::testing::Values(
        IgnoredCase{"SaveForAnotherMac",
                    Concat({Bytes("QV0001SAVE"), Hex("00 1A 2B 3C 4D 5F"), kSaveBody})},
        IgnoredCase{"SaveOneByteShort",
                    Concat({Bytes("QV0001SAVE"), Hex("00 1A 2B 3C 4D 5E"),
                            Hex("00 00 0A 00 00 07 FF 00 00 00 0A 00 00 01 8C 23")})},
        IgnoredCase{"SaveOneByteLong",
                    Concat({Bytes("QV0001SAVE"), Hex("00 1A 2B 3C 4D 5E"), kSaveBody, Hex("00")})},
        IgnoredCase{"SaveWithLowerCaseTag",
                    Concat({Bytes("qv0001save"), Hex("00 1A 2B 3C 4D 5E"), kSaveBody})},
        IgnoredCase{"SaveWithAnotherTag",
                    Concat({Bytes("QV0002SAVE"), Hex("00 1A 2B 3C 4D 5E"), kSaveBody})},
        IgnoredCase{"FindWithATrailingByte", Bytes("QV0001FIND!")},
        IgnoredCase{"FindMisspelt", Bytes("QV0001FINE")},
        IgnoredCase{
            "FoundFromAnotherPrinter",
            Concat({Bytes("QV0001FOUND"),
                    Hex("00 1A 2B 3C 4D 5E 00 00 0A 00 00 07 FF 00 00 00 0A 00 00 01 8C 23 00")})},
        IgnoredCase{"Empty", {}}),
    [](const auto &info) { return std::string(info.param.name); });

struct AnswerCase {
    const char *name;
    // The asker's address as a number with its first part in the highest byte: C0A87B05 is
    // 192.168.123.5.
    uint32_t asker;
    bool byBroadcast;
};

void PrintTo(const AnswerCase &c, std::ostream *os) {
    *os << c.name;
}

class AnswerByBroadcastTest : public ::testing::TestWithParam<AnswerCase> {};

// The printer of Identity() is 192.168.123.100/24.
TEST_P(AnswerByBroadcastTest, OnlyAnAskerOutsideTheSubnetAndOffTheLoopback) {
    EXPECT_EQ(AnswerByBroadcast(Identity(), GetParam().asker), GetParam().byBroadcast);
}

INSTANTIATE_TEST_SUITE_P(Askers, AnswerByBroadcastTest,
                         ::testing::Values(AnswerCase{"SameSubnet", 0xC0A87B05, false},
                                           AnswerCase{"SubnetEdge", 0xC0A87BFE, false},
                                           AnswerCase{"NeighbouringSubnet", 0xC0A87C05, true},
                                           AnswerCase{"FarAway", 0x0A000001, true},
                                           AnswerCase{"Loopback", 0x7F000001, false}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vprinter::test
