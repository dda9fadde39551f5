/*
 * Checks the helper's argument parser with a table of accepted and rejected forms, then runs the
 * real helper against veth interfaces in a private network. Each network test begins with
 * SetUpInterfaces and returns a text to ExpectPassed: empty for a pass, a SkipText where the
 * machine cannot make the set-up, otherwise what went wrong. Results are compared with the
 * addresses the system reports through Holds, so a right answer without the right effect also
 * fails.
 */
#include "platform/AddressSwitch.h"

#include "platform/InterfaceAddresses.h"
#include "tests/support/PrivateNetwork.h"

#include <net/if.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A rejected case gives only the first three values; the rest are compared only when a request
// came back.
struct ArgumentsCase {
    const char *name;
    std::vector<std::string> arguments;
    bool accepted;
    bool add = true;
    uint32_t address = 0;
    uint32_t lifetime = 0;
};

// GoogleTest finds this by its argument type and prints the case's name in place of its raw bytes.
void PrintTo(const ArgumentsCase &test, std::ostream *os) {
    *os << test.name;
}

class HelperArguments : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(HelperArguments, AreTakenOnlyInTheirOneStrictForm) {
    const std::optional<AddressSwitchRequest> request =
        ParseAddressSwitchArguments(GetParam().arguments);
    // Stops the test on a mismatch, so a case wrongly accepted is not compared with the default
    // values.
    ASSERT_EQ(request.has_value(), GetParam().accepted);
    if (request) {
        EXPECT_EQ(request->add, GetParam().add);
        EXPECT_EQ(request->interfaceName, GetParam().arguments[1]);
        EXPECT_EQ(request->address, GetParam().address);
        EXPECT_EQ(request->lifetimeSeconds, GetParam().lifetime);
    }
}

// The accepted addresses end in 252, 253 or 254, while one ending in 100 is rejected. The octet
// "010" has to become 10 (0x0A), not the octal 8. Lifetimes of 600 and 601 stand on either side of
// the upper limit. The name that is too long has 16 characters, one more than Linux allows beside
// the closing null.
INSTANTIATE_TEST_SUITE_P(
    Forms, HelperArguments,
    ::testing::Values(
        ArgumentsCase{
            "Add", {"add", "eth0", "192.168.123.253", "120"}, true, true, 0xC0A87BFD, 120},
        ArgumentsCase{"Remove", {"remove", "enp3s0", "10.1.2.254"}, true, false, 0x0A0102FE, 0},
        ArgumentsCase{"LeadingZerosAreDecimal",
                      {"add", "eth0", "192.168.010.252", "600"},
                      true,
                      true,
                      0xC0A80AFC,
                      600},
        ArgumentsCase{"NotATemporaryAddress", {"add", "eth0", "192.168.123.100", "60"}, false},
        ArgumentsCase{"OctetOver255", {"add", "eth0", "300.168.1.253", "60"}, false},
        ArgumentsCase{"ThreeOctets", {"add", "eth0", "192.168.253", "60"}, false},
        ArgumentsCase{"FiveOctets", {"add", "eth0", "1.192.168.1.253", "60"}, false},
        ArgumentsCase{"EmptyOctet", {"remove", "eth0", "192..1.253"}, false},
        ArgumentsCase{"SignedOctet", {"remove", "eth0", "+192.168.1.253"}, false},
        ArgumentsCase{"LifetimeZero", {"add", "eth0", "192.168.1.253", "0"}, false},
        ArgumentsCase{"LifetimeOverTenMinutes", {"add", "eth0", "192.168.1.253", "601"}, false},
        ArgumentsCase{"LifetimeNotANumber", {"add", "eth0", "192.168.1.253", "60s"}, false},
        ArgumentsCase{"AddWithoutLifetime", {"add", "eth0", "192.168.1.253"}, false},
        ArgumentsCase{"RemoveWithMore", {"remove", "eth0", "192.168.1.253", "60"}, false},
        ArgumentsCase{"OtherVerb", {"replace", "eth0", "192.168.1.253", "60"}, false},
        ArgumentsCase{"NameWithSlash", {"add", "../eth0", "192.168.1.253", "60"}, false},
        ArgumentsCase{"NameTooLong", {"add", "abcdefghijklmnop", "192.168.1.253", "60"}, false},
        ArgumentsCase{"NoName", {"add", "", "192.168.1.253", "60"}, false},
        ArgumentsCase{"Nothing", {}, false}),
    [](const auto &info) { return std::string(info.param.name); });

constexpr uint32_t kTemporary = 0xC0A87BFD;  // 192.168.123.253

bool Holds(const char *interfaceName, uint32_t address) {
    // A missing interface gives index 0, which no real interface has, so the answer is then false.
    const unsigned index = if_nametoindex(interfaceName);
    for (const InterfaceAddress &held : ReadInterfaceAddresses()) {
        if (held.interfaceIndex == index && held.address == address) {
            return true;
        }
    }
    return false;
}

// korvex0 up with an address of its own, korvex1 down.
std::string SetUpInterfaces() {
    if (!SetUpNetwork(
            "ip link add korvex0 type veth peer name korvex1 && ip link set korvex0 up && "
            "ip addr add 10.0.0.5/24 dev korvex0")) {
        return SkipText("no veth pair here");
    }
    // Points the calls at the built helper. The second test swaps this path for a while and then
    // sets it back.
    SetAddressSwitchProgram(KORVEX_ADDRESS_SWITCH_EXE);
    return "";
}

// The steps build on each other: each starts from the addresses the one before left on korvex0, so
// their order cannot be changed freely.
TEST(AddressSwitchTest, TheHelperAddsAndRemovesOnlyTemporaryAddresses) {
    ExpectPassed(RunInPrivateNetwork([]() -> std::string {
        if (std::string skipped = SetUpInterfaces(); !skipped.empty()) {
            return skipped;
        }
        if (AddTemporaryAddress("korvex0", kTemporary, 90) != AddressSwitchResult::Done ||
            !Holds("korvex0", kTemporary)) {
            return "the temporary address was not added";
        }
        if (AddTemporaryAddress("korvex0", kTemporary, 90) != AddressSwitchResult::AlreadyThere) {
            return "a second add was not told apart";
        }
        if (RemoveTemporaryAddress("korvex0", kTemporary) != AddressSwitchResult::Done ||
            Holds("korvex0", kTemporary) || !Holds("korvex0", 0x0A000005)) {
            return "the temporary address was not removed alone";
        }
        if (RemoveTemporaryAddress("korvex0", kTemporary) != AddressSwitchResult::NotThere) {
            return "removing it twice was not told apart";
        }
        // 0x7F0000FD is 127.0.0.253. It ends like a temporary address, so the refusal has to come
        // from the interface and not from the form of the address.
        if (AddTemporaryAddress("lo", 0x7F0000FD, 90) != AddressSwitchResult::Refused ||
            AddTemporaryAddress("korvex1", kTemporary, 90) != AddressSwitchResult::Refused ||
            AddTemporaryAddress("korvex9", kTemporary, 90) != AddressSwitchResult::Refused) {
            return "the loopback, a down or a missing interface was not refused";
        }
        // The address was removed above, so only the lifetime stands in the way here, one second
        // over the limit.
        if (AddTemporaryAddress("korvex0", kTemporary, 601) != AddressSwitchResult::Refused) {
            return "a lifetime over ten minutes was not refused";
        }
        // One the administrator set, without a lifetime, is not the helper's to remove.
        if (!SetUpNetwork("ip addr add 10.9.9.253/24 dev korvex0")) {
            return "cannot add a permanent address";
        }
        if (RemoveTemporaryAddress("korvex0", 0x0A0909FD) != AddressSwitchResult::Refused ||
            !Holds("korvex0", 0x0A0909FD)) {
            return "a permanent address was removed";
        }
        return "";
    }));
}

// Tells two causes of failure apart: a helper that cannot be found, and one that runs but lacks
// the right to change addresses.
TEST(AddressSwitchTest, WithoutTheRightOrTheHelperNothingChanges) {
    ExpectPassed(RunInPrivateNetwork([]() -> std::string {
        if (std::string skipped = SetUpInterfaces(); !skipped.empty()) {
            return skipped;
        }
        SetAddressSwitchProgram("/nonexistent/korvex-address-switch");
        if (AddTemporaryAddress("korvex0", kTemporary, 90) != AddressSwitchResult::HelperMissing) {
            return "a missing helper was not told apart";
        }
        // The real helper has to be back before the right is dropped, or the last step would meet
        // the missing program again.
        SetAddressSwitchProgram(KORVEX_ADDRESS_SWITCH_EXE);
        // Dropped only now, because making the veth pair and its address needs this right.
        if (!DropNetworkAdminRight()) {
            return SkipText("the right cannot be dropped here");
        }
        if (AddTemporaryAddress("korvex0", kTemporary, 90) != AddressSwitchResult::NotPermitted ||
            Holds("korvex0", kTemporary)) {
            return "the helper without the right was not told apart";
        }
        return "";
    }));
}

}  // namespace
