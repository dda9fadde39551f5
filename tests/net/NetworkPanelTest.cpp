/*
 * Runs the network panel's address decisions over tables of IPv4 addresses: which local address to
 * take, whether an adapter must change its address before a printer can be reached, and which
 * temporary address it then gets. A table consists of a case struct holding inputs and expected
 * results, a parameterized fixture, one test body and a list of named cases. The interface lists
 * are made up here and passed in as arguments, so the machine's own adapters are not part of the
 * input. Two plain tests at the end cover the lifetime of the temporary address and the command
 * that starts ping.
 */
#include "net/core/NetworkPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Addresses and masks are integers with the first octet in the highest byte, so 0x0A000005 is
// 10.0.0.5. The defaults describe an ordinary adapter that is up, so a case spells out a flag only
// where it departs from that.
Ipv4Interface Interface(const char *name, uint32_t address, uint32_t mask, bool up = true,
                        bool loopback = false) {
    Ipv4Interface item;
    item.name = name;
    item.address = address;
    item.mask = mask;
    item.up = up;
    item.loopback = loopback;
    return item;
}

// The loopback interface is marked as up, so a case that expects it to be passed over cannot
// succeed merely because it is down.
const Ipv4Interface kLoopback = Interface("lo", 0x7F000001, 0xFF000000, true, true);
constexpr uint32_t kMask24 = 0xFFFFFF00;

// The name becomes the last part of the test's name through the lambda at the end of the table.
// GoogleTest accepts only letters, digits and underscores there, and two cases of one table may
// not share a name.
struct LocalCase {
    const char *name;
    std::vector<Ipv4Interface> interfaces;
    std::string defaultRoute;
    // Holds no value when the list offers no usable address, which is a different result from the
    // address 0.
    std::optional<uint32_t> expected;
};

// GoogleTest finds this overload through the namespace of its argument and uses it to describe a
// failing case; without it the report would show the struct's raw bytes.
void PrintTo(const LocalCase &test, std::ostream *os) {
    *os << test.name;
}

class LocalAddressChoice : public ::testing::TestWithParam<LocalCase> {};

TEST_P(LocalAddressChoice, TakesTheComputersOwnAddressNotTheLoopback) {
    EXPECT_EQ(ChooseLocalAddress(GetParam().interfaces, GetParam().defaultRoute),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Interfaces, LocalAddressChoice,
    ::testing::Values(LocalCase{"OnlyLoopback", {kLoopback}, "", std::nullopt},
                      LocalCase{"FirstUpInterface",
                                {kLoopback, Interface("eth0", 0x0A000005, kMask24),
                                 Interface("eth1", 0xC0A80114, kMask24)},
                                "",
                                0x0A000005},
                      LocalCase{"DefaultRouteInterfaceFirst",
                                {kLoopback, Interface("eth0", 0x0A000005, kMask24),
                                 Interface("wlan0", 0xC0A80114, kMask24)},
                                "wlan0",
                                0xC0A80114},
                      LocalCase{"DownInterfaceSkipped",
                                {Interface("eth0", 0x0A000005, kMask24, false),
                                 Interface("eth1", 0xC0A80114, kMask24)},
                                "eth0",
                                0xC0A80114},
                      LocalCase{"LoopbackAddressOnAnotherInterfaceSkipped",
                                {Interface("dummy0", 0x7F000101, kMask24),
                                 Interface("eth1", 0xC0A80114, kMask24)},
                                "",
                                0xC0A80114},
                      LocalCase{"DefaultRouteOnAnInterfaceWithoutAddress",
                                {kLoopback, Interface("eth1", 0xC0A80114, kMask24)},
                                "ppp0",
                                0xC0A80114}),
    [](const auto &info) { return std::string(info.param.name); });

// The first four values after the name are the inputs of PlanAdapterSwitch; the last three are the
// plan expected from them. A temporary address other than 0 is expected only with the kind Switch.
struct PlanCase {
    const char *name;
    std::vector<Ipv4Interface> interfaces;
    uint32_t localIp;
    uint32_t printerIp;
    uint32_t newIp;
    AdapterPlan::Kind kind;
    std::string interfaceName;
    uint32_t temporaryAddress;
};

void PrintTo(const PlanCase &test, std::ostream *os) {
    *os << test.name;
}

class AdapterPlans : public ::testing::TestWithParam<PlanCase> {};

TEST_P(AdapterPlans, ChangeTheAdapterOnlyWhenNoSubnetHoldsThePrinter) {
    const AdapterPlan plan = PlanAdapterSwitch(GetParam().interfaces, GetParam().localIp,
                                               GetParam().printerIp, GetParam().newIp);
    // These are EXPECT and not ASSERT checks, so a wrong kind still lets the report show which
    // adapter and address were planned.
    EXPECT_EQ(plan.kind, GetParam().kind);
    EXPECT_EQ(plan.interfaceName, GetParam().interfaceName);
    EXPECT_EQ(plan.temporaryAddress, GetParam().temporaryAddress);
}

INSTANTIATE_TEST_SUITE_P(
    Subnets, AdapterPlans,
    ::testing::Values(
        // 192.168.1.20 and 192.168.1.200: no change.
        PlanCase{"SameSubnet",
                 {kLoopback, Interface("eth0", 0xC0A80114, kMask24)},
                 0xC0A80114,
                 0xC0A801C8,
                 0xC0A80164,
                 AdapterPlan::Kind::Direct,
                 "",
                 0},
        // 10.0.0.5 and 192.168.123.100: 192.168.123.253 on the adapter of 10.0.0.5.
        PlanCase{"OtherSubnet",
                 {kLoopback, Interface("eth0", 0x0A000005, kMask24)},
                 0x0A000005,
                 0xC0A87B64,
                 0xC0A87B32,
                 AdapterPlan::Kind::Switch,
                 "eth0",
                 0xC0A87BFD},
        // By the real mask: 10.0.0.5/8 holds 10.0.1.9 although the third octets differ.
        PlanCase{"WiderMaskHoldsThePrinter",
                 {Interface("eth0", 0x0A000005, 0xFF000000)},
                 0x0A000005,
                 0x0A000109,
                 0x0A000164,
                 AdapterPlan::Kind::Direct,
                 "",
                 0},
        // ... and 192.168.1.20/25 does not hold 192.168.1.200 although they agree in three.
        PlanCase{"NarrowerMaskDoesNot",
                 {Interface("eth0", 0xC0A80114, 0xFFFFFF80)},
                 0xC0A80114,
                 0xC0A801C8,
                 0xC0A80164,
                 AdapterPlan::Kind::Switch,
                 "eth0",
                 0xC0A801FD},
        PlanCase{"SecondInterfaceHoldsThePrinter",
                 {Interface("eth0", 0x0A000005, kMask24), Interface("eth1", 0xC0A87B0A, kMask24)},
                 0x0A000005,
                 0xC0A87B64,
                 0xC0A87B32,
                 AdapterPlan::Kind::Direct,
                 "",
                 0},
        PlanCase{
            "DownInterfaceDoesNotHoldIt",
            {Interface("eth0", 0x0A000005, kMask24), Interface("eth1", 0xC0A87B0A, kMask24, false)},
            0x0A000005,
            0xC0A87B64,
            0xC0A87B32,
            AdapterPlan::Kind::Switch,
            "eth0",
            0xC0A87BFD},
        PlanCase{"LoopbackPrinter",
                 {kLoopback},
                 0,
                 0x7F6F0101,
                 0xC0A80164,
                 AdapterPlan::Kind::Direct,
                 "",
                 0},
        PlanCase{"NoAdapterCarriesTheLocalIp",
                 {kLoopback, Interface("eth0", 0x0A000005, kMask24)},
                 0x0A000006,
                 0xC0A87B64,
                 0xC0A87B32,
                 AdapterPlan::Kind::NoAdapter,
                 "",
                 0},
        PlanCase{"NoLocalIpAtAll",
                 {kLoopback},
                 0,
                 0xC0A87B64,
                 0xC0A87B32,
                 AdapterPlan::Kind::NoAdapter,
                 "",
                 0}),
    [](const auto &info) { return std::string(info.param.name); });

struct TemporaryCase {
    const char *name;
    uint32_t printerIp;
    uint32_t newIp;
    // Shares the printer's first three octets; only the last octet is open to choice.
    uint32_t expected;
};

void PrintTo(const TemporaryCase &test, std::ostream *os) {
    *os << test.name;
}

class TemporaryAddresses : public ::testing::TestWithParam<TemporaryCase> {};

TEST_P(TemporaryAddresses, AreNeverThePrintersOldOrNewAddress) {
    EXPECT_EQ(TemporaryAddressFor(GetParam().printerIp, GetParam().newIp), GetParam().expected);
}

// The last octet is tried as 253, then 254, then 252. Two addresses have to be avoided, so three
// candidates suffice: with the printer at .253 and its new address at .254, the result is .252.
INSTANTIATE_TEST_SUITE_P(
    Hosts, TemporaryAddresses,
    ::testing::Values(TemporaryCase{"Usual", 0xC0A87B64, 0xC0A87B32, 0xC0A87BFD},
                      TemporaryCase{"PrinterIs253", 0xC0A87BFD, 0xC0A87B32, 0xC0A87BFE},
                      TemporaryCase{"NewIpIs253", 0xC0A87B64, 0xC0A87BFD, 0xC0A87BFE},
                      TemporaryCase{"Both253And254", 0xC0A87BFD, 0xC0A87BFE, 0xC0A87BFC}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TemporaryAddressLifetimeTest, OutlastsEveryWaitOfOneChangeAndStaysShort) {
    // 5 s and 3 s of waiting, two connections of three attempts with two pauses, a send
    // that may stall for 10 s, and a minute to spare.
    EXPECT_EQ(TemporaryAddressLifetime({1, 0}), 5u + 3 + 2 * 4 + 10 + 60);
    // The 1 in the second place makes an attempt count as two whole seconds, so a connection takes
    // 3 * 2 + 1 = 7 s instead of 3 * 1 + 1 = 4 s, where the final 1 is the two pauses together.
    // The total is 92 s.
    EXPECT_EQ(TemporaryAddressLifetime({1, 1}), 5u + 3 + 2 * 7 + 10 + 60);
    // One connection takes 3 * 30 + 1 = 91 s, which gives 260 s in total and stays below the upper
    // limit.
    EXPECT_EQ(TemporaryAddressLifetime({30, 0}), 5u + 3 + 2 * 91 + 10 + 60);
    // The sum would be 5 + 3 + 2 * 3001 + 10 + 60 = 6080 s, so this case reaches the limit of 600
    // s.
    EXPECT_EQ(TemporaryAddressLifetime({1000, 0}), 600u);
}

TEST(PingRequestTest, IsTheSystemPingWithTheAddressAlone) {
    const LaunchRequest request = PingRequest(0xC0A87B64);
    EXPECT_EQ(request.program, "/usr/bin/ping");
    // Comparing the whole list also fixes its length, so an option added before or after the
    // address would fail here.
    EXPECT_EQ(request.arguments, std::vector<std::string>{"192.168.123.100"});
}

}  // namespace
