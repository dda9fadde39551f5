/*
 * Checks neighbour table handling at three levels: parsing netlink bytes, choosing which entries
 * to flush, and flushing a real kernel table. Dump builds the bytes for the parser tests, while
 * the choice tests use hand-written tables and no kernel. The last test runs
 * FlushInPrivateNamespace through RunInPrivateNetwork, reads the table before and after the flush,
 * and reports the first failed check as text. IPv4 addresses are in host byte order except inside
 * the netlink message.
 */
#include "platform/Neighbours.h"

#include "tests/support/PrivateNetwork.h"

#include <arpa/inet.h>
#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One read of a neighbour dump, built message by message.
class Dump {
  public:
    // Appends one RTM_NEWNEIGH message: 16 bytes of netlink header, 12 of ndmsg and an 8-byte
    // attribute with the address, 36 in all. The buffer starts zeroed, so fields not set here are
    // 0. Returns the object so that calls can be chained.
    Dump &entry(int family, int interfaceIndex, uint32_t ip, uint16_t state) {
        std::vector<uint8_t> message(NLMSG_SPACE(sizeof(ndmsg) + RTA_SPACE(sizeof(uint32_t))));
        auto *header = reinterpret_cast<nlmsghdr *>(message.data());
        // The header carries the length without trailing padding, while the buffer is sized with
        // NLMSG_SPACE so that the next message starts aligned.
        header->nlmsg_len = NLMSG_LENGTH(sizeof(ndmsg) + RTA_SPACE(sizeof(uint32_t)));
        header->nlmsg_type = RTM_NEWNEIGH;
        auto *neighbour = static_cast<ndmsg *>(NLMSG_DATA(header));
        neighbour->ndm_family = static_cast<uint8_t>(family);
        neighbour->ndm_ifindex = interfaceIndex;
        neighbour->ndm_state = state;
        auto *destination = reinterpret_cast<rtattr *>(reinterpret_cast<uint8_t *>(neighbour) +
                                                       NLMSG_ALIGN(sizeof(ndmsg)));
        destination->rta_type = NDA_DST;
        destination->rta_len = RTA_LENGTH(sizeof(uint32_t));
        // The attribute holds the address in network byte order, whereas callers pass host order.
        uint32_t address = htonl(ip);
        std::memcpy(RTA_DATA(destination), &address, sizeof address);
        bytes_.insert(bytes_.end(), message.begin(), message.end());
        return *this;
    }
    // Appends the message that ends a dump; its payload is a single int, left at 0.
    Dump &done() {
        std::vector<uint8_t> message(NLMSG_SPACE(sizeof(int)));
        auto *header = reinterpret_cast<nlmsghdr *>(message.data());
        header->nlmsg_len = NLMSG_LENGTH(sizeof(int));
        header->nlmsg_type = NLMSG_DONE;
        bytes_.insert(bytes_.end(), message.begin(), message.end());
        return *this;
    }
    const std::vector<uint8_t> &bytes() const { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;
};

constexpr uint32_t kTarget = 0xC0A87B64;  // 192.168.123.100
constexpr uint32_t kOther = 0xC0A87B01;

TEST(NeighboursTest, ParsesIpv4EntriesAndTheEndOfTheDump) {
    Dump dump;
    // The second entry differs in family and must be dropped, although its attribute is as well
    // formed as the first one's.
    dump.entry(AF_INET, 2, kTarget, NUD_REACHABLE).entry(AF_INET6, 2, 1, NUD_REACHABLE);
    bool done = false;
    std::vector<NeighbourEntry> entries =
        ParseNeighbourMessages(dump.bytes().data(), dump.bytes().size(), done);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].interfaceIndex, 2);
    EXPECT_EQ(entries[0].ip, kTarget);
    EXPECT_FALSE(done);
    // The end marker joins the same bytes, so the second parse passes over both entries before it
    // sets done.
    dump.done();
    ParseNeighbourMessages(dump.bytes().data(), dump.bytes().size(), done);
    EXPECT_TRUE(done);
}

TEST(NeighboursTest, TruncatedMessageIsIgnored) {
    Dump dump;
    dump.entry(AF_INET, 2, kTarget, NUD_REACHABLE);
    bool done = false;
    // Dropping 8 of the 36 bytes cuts off the address attribute, while the header still claims 36.
    EXPECT_TRUE(ParseNeighbourMessages(dump.bytes().data(), dump.bytes().size() - 8, done).empty());
}

TEST(NeighboursTest, FlushTakesTheLearntEntriesOfTheTargetsInterfacesOnly) {
    // The target sits on interfaces 2 and 4, so learnt entries there go: kOther and kTarget on 2,
    // and kTarget on 4 even though it is NUD_FAILED. The permanent entry on 2 stays, as does
    // interface 3, which has no entry for the target.
    std::vector<NeighbourEntry> table = {
        {2, kOther, NUD_STALE},         {2, kTarget, NUD_REACHABLE}, {2, 0x0A000001, NUD_PERMANENT},
        {3, 0x0A000002, NUD_REACHABLE}, {4, kTarget, NUD_FAILED},
    };
    std::vector<NeighbourEntry> flushed = EntriesToFlush(table, kTarget);
    ASSERT_EQ(flushed.size(), 3u);
    EXPECT_EQ(flushed[0].ip, kOther);
    EXPECT_EQ(flushed[1].ip, kTarget);
    EXPECT_EQ(flushed[1].interfaceIndex, 2);
    EXPECT_EQ(flushed[2].interfaceIndex, 4);
}

TEST(NeighboursTest, NoEntryForTheTargetFlushesNothing) {
    std::vector<NeighbourEntry> table = {{2, kOther, NUD_REACHABLE}};
    EXPECT_TRUE(EntriesToFlush(table, kTarget).empty());
}

// Counts an address as held only in a usable state: an entry listed as NUD_FAILED passes for gone,
// and a reachable one that has aged to stale still counts.
bool Holds(const std::vector<NeighbourEntry> &table, uint32_t ip) {
    return std::any_of(table.begin(), table.end(), [&](const NeighbourEntry &entry) {
        return entry.ip == ip && (entry.state & (NUD_REACHABLE | NUD_STALE | NUD_PERMANENT)) != 0;
    });
}

// Runs in a network namespace of the test's own: a veth pair with neighbour entries for
// loopback addresses, so that nothing outside the namespace is touched.
std::string FlushInPrivateNamespace() {
    if (!SetUpNetwork(
            "ip link add korvex0 type veth peer name korvex1 && ip link set korvex0 up && "
            "ip link set korvex1 up && "
            "ip neigh add 127.10.9.2 lladdr 02:00:00:00:00:02 dev korvex0 nud reachable && "
            "ip neigh add 127.10.9.3 lladdr 02:00:00:00:00:03 dev korvex0 nud stale && "
            "ip neigh add 127.10.9.4 lladdr 02:00:00:00:00:04 dev korvex0 nud permanent && "
            "ip neigh add 127.10.9.5 lladdr 02:00:00:00:00:05 dev korvex1 nud reachable")) {
        return SkipText("no veth pair with neighbour entries here (needs ip)");
    }
    if (!Holds(ReadNeighbourTable(), 0x7F0A0902) || !Holds(ReadNeighbourTable(), 0x7F0A0905)) {
        return "table unread";
    }
    FlushNeighbourEntries(0x7F0A0902);
    // One snapshot serves all four checks, so they describe the same moment.
    const std::vector<NeighbourEntry> table = ReadNeighbourTable();
    if (Holds(table, 0x7F0A0902)) {
        return "target kept";
    }
    if (Holds(table, 0x7F0A0903)) {
        return "entry of the same interface kept";
    }
    if (!Holds(table, 0x7F0A0904)) {
        return "permanent entry gone";
    }
    if (!Holds(table, 0x7F0A0905)) {
        return "entry of another interface gone";
    }
    return "";
}

TEST(NeighboursTest, FlushForgetsTheTargetsInterfaceInAPrivateNamespace) {
    ExpectPassed(RunInPrivateNetwork(FlushInPrivateNamespace));
}

}  // namespace
