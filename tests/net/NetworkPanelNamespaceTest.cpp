// Set New IP with the adapter switch, in network namespaces of the test's own: the
// computer side holds an address on a veth, the printer (the virtual printer) sits in a
// second namespace on the far side at 192.168.123.100.
#include "net/core/NetworkPanel.h"

#include "platform/AddressSwitch.h"
#include "platform/InterfaceAddresses.h"
#include "platform/NetworkInterfaces.h"
#include "tests/support/FreshLink.h"
#include "tests/support/InterfaceCarrier.h"
#include "tests/support/PrivateNetwork.h"
#include "tools/virtual-printer/PrinterThread.h"

#include <net/if.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {
using namespace std::chrono_literals;

constexpr uint32_t kPrinterIp = 0xC0A87B64;  // 192.168.123.100
constexpr uint32_t kNewIp = 0xC0A87B32;      // 192.168.123.50
// The address the computer side is expected to hold for the duration of the change.
constexpr uint32_t kTemporary = 0xC0A87BFD;  // 192.168.123.253

// Whether the process keeps its right to change addresses, gives it up before the call, or is
// pointed at a switch program that does not exist.
enum class Right { Granted, Dropped, NoHelper };

struct SwitchCase {
    const char *name;
    const char *computerAddress;
    // The same address as computerAddress without its prefix, as the number RunSetNewIp takes.
    uint32_t localIp;
    bool printerListens;     // on port 4000
    bool newAddressAnswers;  // on port 9100
    Right right;
    bool switches;  // the temporary address is there during the first wait
    bool sends;
    std::vector<std::u16string> boxes;
    std::u16string finalStatus;  // the status line at the end
};

void PrintTo(const SwitchCase &test, std::ostream *os) {
    *os << test.name;
}

const std::u16string kDone = u"Printer address set success！";

// The addresses and routes of the computer side, to compare before and after.
std::string NetworkState() {
    // Sorted before joining, so a different listing order does not count as a change.
    std::vector<std::string> lines;
    for (const InterfaceAddress &held : ReadInterfaceAddresses()) {
        // Records whether an address is permanent but not its remaining seconds, which would
        // differ between two snapshots.
        lines.push_back(std::to_string(held.interfaceIndex) + " " + std::to_string(held.address) +
                        "/" + std::to_string(held.prefixLength) +
                        (held.permanent ? " permanent" : " lifetime"));
    }
    std::sort(lines.begin(), lines.end());
    std::string state;
    for (const std::string &line : lines) {
        state += line + "\n";
    }
    if (FILE *routes = popen("ip -4 route show table all", "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, routes) != nullptr) {
            state += buffer;
        }
        pclose(routes);
    }
    return state;
}

bool HoldsTemporaryAddress() {
    const unsigned index = if_nametoindex("korvex0");
    for (const InterfaceAddress &held : ReadInterfaceAddresses()) {
        if (held.interfaceIndex == index && held.address == kTemporary && held.prefixLength == 24 &&
            !held.permanent && held.validSeconds <= TemporaryAddressLifetime({1, 0})) {
            return true;
        }
    }
    return false;
}

std::string Narrow(const std::u16string &text) {
    std::string narrow;
    for (char16_t c : text) {
        // Characters beyond ASCII become question marks; the text is just for failure messages.
        narrow += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return narrow;
}

// Plays one case and returns an empty text when everything fits, or else a description of the
// first mismatch or a skip notice. The network is built first, then the right is taken away, then
// the state is recorded and the step is run.
std::string SetNewIpInNamespaces(const SwitchCase &test) {
    FreshLink link;
    PeerNetwork printerSide;
    if (!printerSide.ok() ||
        !SetUpNetwork("ip link add korvex0 type veth peer name korvex1 netns " +
                      printerSide.name() + " && ip addr add " + test.computerAddress +
                      " dev korvex0 && ip link set korvex0 up")) {
        return SkipText("no veth pair into a second namespace here");
    }
    // Stays false when the lambda returns early, so a failed setup is noticed after Run.
    bool printerUp = false;
    // Declared outside the lambda so that the printers keep running until the function ends.
    std::unique_ptr<vprinter::PrinterThread> printer;
    std::unique_ptr<vprinter::PrinterThread> atNewAddress;
    // The printers are created inside Run so that their sockets belong to the second namespace.
    printerSide.Run([&] {
        // The far side holds the old and the new address from the start, as the virtual printer
        // does not move when it receives the command.
        if (!SetUpNetwork("ip link set lo up && ip addr add 192.168.123.100/24 dev korvex1 && "
                          "ip addr add 192.168.123.50/24 dev korvex1 && ip link set korvex1 up")) {
            return;
        }
        vprinter::Options options;
        options.bindAddress = "192.168.123.100";
        options.printPort = vprinter::kPortOff;
        // With the port off nobody listens on 4000, which gives the refused connection of
        // PrinterRefuses.
        options.statusPort = test.printerListens ? 4000 : vprinter::kPortOff;
        options.discoveryPort = vprinter::kPortOff;
        options.keepInMemory = true;
        printer = std::make_unique<vprinter::PrinterThread>(options);
        printerUp = printer->error().empty();
        if (test.newAddressAnswers) {
            // The printer as it will be after the change, answering on its print port.
            options.bindAddress = "192.168.123.50";
            options.printPort = 9100;
            options.statusPort = vprinter::kPortOff;
            atNewAddress = std::make_unique<vprinter::PrinterThread>(options);
            printerUp = printerUp && atNewAddress->error().empty();
        }
    });
    if (!printerUp) {
        return "the printer side could not be set up";
    }

    SetAddressSwitchProgram(test.right == Right::NoHelper ? "/nonexistent/korvex-address-switch"
                                                          : KORVEX_ADDRESS_SWITCH_EXE);
    // Comes after the network has been set up, because creating the veth pair and its addresses
    // needs this very right.
    if (test.right == Right::Dropped && !DropNetworkAdminRight()) {
        return SkipText("the right cannot be dropped here");
    }
    // The routes of an interface say "linkdown" until the veth pair has its carrier, so the
    // computer side is compared only once it has.
    if (!WaitForCarrier("korvex0")) {
        return "korvex0 never got its carrier";
    }
    const std::string before = NetworkState();
    std::vector<std::u16string> boxes, statuses;
    std::vector<uint32_t> newAddresses;
    bool switched = false;
    PanelOutput out;
    out.box = [&](const std::u16string &text) { boxes.push_back(text); };
    out.status = [&](const std::u16string &text) { statuses.push_back(text); };
    out.printerIpChanged = [&](uint32_t address) { newAddresses.push_back(address); };
    // Takes the place of real waiting, so the test does not spend the time. The 5000 ms pause is
    // the moment when a temporary address must be in place, so the check is made there.
    out.pause = [&](std::chrono::milliseconds time) {
        if (time == 5000ms) {
            switched = HoldsTemporaryAddress();
        }
    };
    const bool wentOut = RunSetNewIp(test.localIp, kPrinterIp, kNewIp, out);

    // Checked before the boxes and the bytes, so a wrong decision about the adapter is named
    // first.
    if (switched != test.switches) {
        return test.switches ? "the temporary address was not there during the change"
                             : "the adapter was changed";
    }
    if (boxes != test.boxes) {
        return "boxes shown: " + (boxes.empty() ? std::string("none") : Narrow(boxes[0]));
    }
    const std::u16string finalStatus = statuses.empty() ? u"" : statuses.back();
    if (finalStatus != test.finalStatus) {
        return "status line: " + Narrow(finalStatus);
    }
    const bool sent = test.sends;
    if (wentOut != sent) {
        return sent ? "the step says the command did not go out" : "the step says it went out";
    }
    const std::vector<uint8_t> expected = {0x1F, 0x1B, 0x1F, 0x22, 0xC0, 0xA8, 0x7B, 0x32};
    // The bytes arrive on the printer's thread, possibly after RunSetNewIp has returned, hence the
    // wait.
    if (sent && !(*printer)->WaitForReceived(vprinter::kConfigStream, expected.size(), 20s)) {
        return "the printer did not receive the command";
    }
    // When nothing should be sent the capture must be empty, so a partial command fails too.
    if ((*printer)->Captured(vprinter::kConfigStream) !=
        (sent ? expected : std::vector<uint8_t>{})) {
        return "the printer received other bytes";
    }
    // The new address must be announced exactly once, and not at all when no command went out.
    if (newAddresses != (sent ? std::vector<uint32_t>{kNewIp} : std::vector<uint32_t>{})) {
        return "field 1011 was not told the new address";
    }
    // Taken after the step has returned, so a temporary address or route left behind shows as a
    // difference.
    const std::string after = NetworkState();
    if (after != before) {
        return "the computer side changed:\n" + before + "--- became ---\n" + after;
    }
    return "";
}

class AdapterSwitch : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(AdapterSwitch, ReachesThePrinterAndLeavesTheComputerAsItWas) {
    // The whole case runs in a private network, so the machine's own addresses and routes are not
    // touched.
    ExpectPassed(RunInPrivateNetwork([] { return SetNewIpInNamespaces(GetParam()); }));
}

// The empty u"" turns the macro's plain string literal into a UTF-16 one when the two are joined.
const std::u16string kHelper = u"" KORVEX_ADDRESS_SWITCH_EXE;

// Built from kHelper, which must be defined above it because objects in one file are initialised
// in order.
const std::u16string kNoRight =
    u"No right to change the network adapter's addresses (CAP_NET_ADMIN is needed); nothing "
    u"was sent and the adapter was not changed. Grant it once to the address switch program: "
    u"sudo setcap cap_net_admin+ep " +
    kHelper;
const std::u16string kNoHelper =
    u"The address switch program /nonexistent/korvex-address-switch cannot be started; nothing "
    u"was sent and the adapter was not changed.";

INSTANTIATE_TEST_SUITE_P(
    Changes, AdapterSwitch,
    ::testing::Values(
        SwitchCase{"OtherSubnet",
                   "10.0.0.5/24",
                   0x0A000005,
                   true,
                   true,
                   Right::Granted,
                   true,
                   true,
                   {kDone},
                   kDone + u" The printer answers at its new address 192.168.123.50."},
        // A failed connection is told in a box alone.
        SwitchCase{"PrinterRefuses",
                   "10.0.0.5/24",
                   0x0A000005,
                   false,
                   false,
                   Right::Granted,
                   true,
                   false,
                   {u"Connection fails!"},
                   u""},
        SwitchCase{"SameSubnet",
                   "192.168.123.20/24",
                   0xC0A87B14,
                   true,
                   false,
                   Right::Granted,
                   false,
                   true,
                   {kDone},
                   kDone + u" The printer does not answer at its new address 192.168.123.50 "
                           u"(port 9100)."},
        SwitchCase{"WithoutTheRight",
                   "10.0.0.5/24",
                   0x0A000005,
                   true,
                   true,
                   Right::Dropped,
                   false,
                   false,
                   {kNoRight},
                   kNoRight},
        SwitchCase{"WithoutTheHelper",
                   "10.0.0.5/24",
                   0x0A000005,
                   true,
                   true,
                   Right::NoHelper,
                   false,
                   false,
                   {kNoHelper},
                   kNoHelper}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
