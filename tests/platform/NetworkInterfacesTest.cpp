/*
 * Checks how the default route's interface is picked and how the machine's IPv4 interfaces are
 * listed. The route cases feed fixed text in the layout of the kernel's route table to
 * ParseDefaultRouteInterface and need no network. ListInPrivateNamespace instead builds a veth
 * pair and compares ListIpv4Interfaces and DefaultRouteInterface with the addresses and the route
 * it has just set. Its steps are ordered: the peer stays down until the flags have been checked,
 * then comes up to give the link a carrier.
 */
#include "platform/NetworkInterfaces.h"

#include "tests/support/InterfaceCarrier.h"
#include "tests/support/PrivateNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct RouteCase {
    const char *name;
    const char *table;
    const char *expected;
};

// GoogleTest finds this overload by the argument's type and prints the case name in place of the
// struct's raw bytes.
void PrintTo(const RouteCase &test, std::ostream *os) {
    *os << test.name;
}

class DefaultRouteTable : public ::testing::TestWithParam<RouteCase> {};

TEST_P(DefaultRouteTable, TakesTheDefaultRouteWithTheLowestMetric) {
    EXPECT_EQ(ParseDefaultRouteInterface(GetParam().table), GetParam().expected);
}

// Tab-separated with a space after Gateway and a doubled tab before MTU, unlike the single spaces
// in most cases, so columns cannot be split on one fixed character.
constexpr const char *kHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// A row counts as a default route when destination and mask are both zero and the flags, in
// hexadecimal, have bit 1 for a route that is up: 0003 passes, 0002 does not. In LowestMetricWins
// eth1 and eth2 tie at 100 and the earlier row wins, while wlan0 loses with 600. The damaged rows
// carry metrics 1, 1 and -1, so accepting one of them would beat eth3's 7 and show up. Text
// without the header line yields no interface at all.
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

// A veth with two addresses in a namespace of the test's own.
std::string ListInPrivateNamespace() {
    if (!SetUpNetwork("ip link add korvex0 type veth peer name korvex1 && "
                      "ip link set korvex0 up && ip addr add 10.20.30.5/24 brd + dev korvex0 && "
                      "ip addr add 172.16.1.9/16 dev korvex0 && "
                      "ip route add default via 10.20.30.1 dev korvex0")) {
        return SkipText("no veth pair here (needs ip)");
    }
    const std::vector<Ipv4Interface> list = ListIpv4Interfaces();
    // Looks an address up in host byte order and gives list.end() when it is absent, so each
    // result is tested against that before it is used.
    auto find = [&](uint32_t address) {
        return std::find_if(list.begin(), list.end(),
                            [&](const Ipv4Interface &item) { return item.address == address; });
    };
    // 0x0A141E05 is 10.20.30.5.
    const auto veth = find(0x0A141E05);
    if (veth == list.end() || veth->name != "korvex0" || veth->index == 0) {
        return "veth missing";
    }
    if (veth->mask != 0xFFFFFF00) {
        return "wrong mask";
    }
    if (veth->broadcast != 0x0A141EFF) {
        return "wrong broadcast";
    }
    // Its peer is down, so it has no carrier.
    if (!veth->up || veth->running || veth->loopback) {
        return "wrong flags";
    }
    const auto second = find(0xAC100109);
    if (second == list.end() || second->index != veth->index || second->mask != 0xFFFF0000) {
        return "second address missing";
    }
    const auto loopback = find(0x7F000001);
    if (loopback == list.end() || !loopback->loopback || !loopback->up) {
        return "loopback wrong";
    }
    if (DefaultRouteInterface() != "korvex0") {
        return "default route interface wrong";
    }
    // With both ends up the carrier comes, once the kernel has noted it.
    if (!SetUpNetwork("ip link set korvex1 up")) {
        return SkipText("the veth's peer cannot be set up here");
    }
    return WaitForCarrier("korvex0") ? "" : "no carrier with both ends up";
}

TEST(NetworkInterfacesTest, ListsEveryAddressWithItsMaskAndFlagsInAPrivateNamespace) {
    ExpectPassed(RunInPrivateNetwork(ListInPrivateNamespace));
}

}  // namespace
