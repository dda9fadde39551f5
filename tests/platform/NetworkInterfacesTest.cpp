#include "platform/NetworkInterfaces.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Exit codes of the namespace child.
constexpr int kCannotSetUp = 77;
constexpr int kVethMissing = 10;
constexpr int kWrongMask = 11;
constexpr int kWrongBroadcast = 12;
constexpr int kWrongFlags = 13;
constexpr int kSecondAddressMissing = 14;
constexpr int kLoopbackWrong = 15;
constexpr int kCarrierWrong = 16;

// A veth with two addresses in a namespace of the child's own.
int ListInPrivateNamespace() {
    if (unshare(CLONE_NEWNET) != 0) {
        return kCannotSetUp;
    }
    const char *setUp =
        "ip link set lo up && ip link add korvex0 type veth peer name korvex1 && "
        "ip link set korvex0 up && ip addr add 10.20.30.5/24 brd + dev korvex0 && "
        "ip addr add 172.16.1.9/16 dev korvex0 >/dev/null 2>&1";
    if (std::system(setUp) != 0) {
        return kCannotSetUp;
    }
    const std::vector<Ipv4Interface> list = ListIpv4Interfaces();
    auto find = [&](uint32_t address) {
        return std::find_if(list.begin(), list.end(),
                            [&](const Ipv4Interface &item) { return item.address == address; });
    };
    const auto veth = find(0x0A141E05);
    if (veth == list.end() || veth->name != "korvex0" || veth->index == 0) {
        return kVethMissing;
    }
    if (veth->mask != 0xFFFFFF00) {
        return kWrongMask;
    }
    if (veth->broadcast != 0x0A141EFF) {
        return kWrongBroadcast;
    }
    // Its peer is down, so it has no carrier.
    if (!veth->up || veth->running || veth->loopback) {
        return kWrongFlags;
    }
    const auto second = find(0xAC100109);
    if (second == list.end() || second->index != veth->index || second->mask != 0xFFFF0000) {
        return kSecondAddressMissing;
    }
    const auto loopback = find(0x7F000001);
    if (loopback == list.end() || !loopback->loopback || !loopback->up) {
        return kLoopbackWrong;
    }
    // With both ends up the carrier comes, once the kernel has noted it.
    if (std::system("ip link set korvex1 up") != 0) {
        return kCannotSetUp;
    }
    for (int attempt = 0; attempt < 500; ++attempt) {
        for (const Ipv4Interface &item : ListIpv4Interfaces()) {
            if (item.name == "korvex0" && item.running) {
                return 0;
            }
        }
        usleep(10000);
    }
    return kCarrierWrong;
}

TEST(NetworkInterfacesTest, ListsEveryAddressWithItsMaskAndFlagsInAPrivateNamespace) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        _exit(ListInPrivateNamespace());
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kCannotSetUp) {
        GTEST_SKIP() << "no private network namespace with a veth pair here (needs root and ip)";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "10 veth missing, 11 wrong mask, 12 wrong broadcast, 13 wrong flags, "
           "14 second address missing, 15 loopback wrong, 16 no carrier with both ends up";
}

}  // namespace
