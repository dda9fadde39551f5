#include "platform/NetworkInterfaces.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

struct RouteCase {
    const char *name;
    const char *table;
    const char *expected;
};

void PrintTo(const RouteCase &test, std::ostream *os) {
    *os << test.name;
}

class DefaultRouteTable : public ::testing::TestWithParam<RouteCase> {};

TEST_P(DefaultRouteTable, TakesTheDefaultRouteWithTheLowestMetric) {
    EXPECT_EQ(ParseDefaultRouteInterface(GetParam().table), GetParam().expected);
}

constexpr const char *kHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

INSTANTIATE_TEST_SUITE_P(
    Tables, DefaultRouteTable,
    ::testing::Values(
        RouteCase{"OneDefault",
                  "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\t"
                  "IRTT\n"
                  "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
                  "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
                  "eth0"},
        RouteCase{"LowestMetricWins",
                  "Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT\n"
                  "wlan0 00000000 0101A8C0 0003 0 0 600 00000000 0 0 0\n"
                  "eth1 00000000 01000A0A 0003 0 0 100 00000000 0 0 0\n"
                  "eth2 00000000 01000B0B 0003 0 0 100 00000000 0 0 0",
                  "eth1"},
        RouteCase{"RouteDownIsNoDefault",
                  "Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT\n"
                  "eth0 00000000 0100A8C0 0002 0 0 100 00000000 0 0 0\n",
                  ""},
        RouteCase{"HostRouteIsNoDefault",
                  "Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT\n"
                  "eth0 00000000 0100A8C0 0003 0 0 100 FFFFFFFF 0 0 0\n",
                  ""},
        RouteCase{"NoRoutes", "Iface Destination Gateway Flags RefCnt Use Metric Mask\n", ""},
        RouteCase{"Empty", "", ""},
        RouteCase{"NotTheRouteTable", "eth0 00000000 0100A8C0 0003 0 0 100 00000000 0 0 0\n", ""},
        RouteCase{"TruncatedLineIsSkipped",
                  "Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT\n"
                  "eth0 00000000 0100A8C0 0003 0 0\n"
                  "eth1 00000000 0100A8C0 0003 0 0 5 00000000 0 0 0\n",
                  "eth1"},
        RouteCase{"DamagedNumbersAreSkipped",
                  "Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT\n"
                  "eth0 0000000G 0100A8C0 0003 0 0 1 00000000 0 0 0\n"
                  "eth1 00000000 0100A8C0 00x3 0 0 1 00000000 0 0 0\n"
                  "eth2 00000000 0100A8C0 0003 0 0 -1 00000000 0 0 0\n"
                  "eth3 00000000 0100A8C0 0003 0 0 7 00000000 0 0 0\n",
                  "eth3"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DefaultRouteTableHeader, AHeaderAloneNamesNoInterface) {
    EXPECT_EQ(ParseDefaultRouteInterface(kHeader), "");
}

// Exit codes of the namespace child.
constexpr int kCannotSetUp = 77;
constexpr int kVethMissing = 10;
constexpr int kWrongMask = 11;
constexpr int kWrongBroadcast = 12;
constexpr int kWrongFlags = 13;
constexpr int kSecondAddressMissing = 14;
constexpr int kLoopbackWrong = 15;
constexpr int kCarrierWrong = 16;
constexpr int kDefaultRouteWrong = 17;

// A veth with two addresses in a namespace of the child's own.
int ListInPrivateNamespace() {
    if (unshare(CLONE_NEWNET) != 0) {
        return kCannotSetUp;
    }
    const char *setUp =
        "ip link set lo up && ip link add korvex0 type veth peer name korvex1 && "
        "ip link set korvex0 up && ip addr add 10.20.30.5/24 brd + dev korvex0 && "
        "ip addr add 172.16.1.9/16 dev korvex0 && ip route add default via 10.20.30.1 dev korvex0 "
        ">/dev/null 2>&1";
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
    if (DefaultRouteInterface() != "korvex0") {
        return kDefaultRouteWrong;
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
           "14 second address missing, 15 loopback wrong, 16 no carrier with both ends up, "
           "17 default route interface wrong";
}

}  // namespace
