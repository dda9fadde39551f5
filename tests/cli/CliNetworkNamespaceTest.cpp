// discover, set-ip, status and net-set-ip on a network of the test's own: the test's
// thread (the computer, and so every korvex-cli it starts) and each virtual printer live in
// network namespaces this test makes and that go away with it, so korvex-cli runs with
// its real endpoints: 0.0.0.0:9000, 255.255.255.255 out of every interface, the printer's
// port 4000, an adapter's temporary address. The addresses below exist only there.
#include "link/Conversions.h"
#include "link/Settings.h"
#include "net/core/DiscoveryDatagrams.h"
#include "platform/InterfaceAddresses.h"
#include "tests/cli/CliFixture.h"
#include "tests/config/HexBytes.h"
#include "tests/net/support/PrinterNetwork.h"

#include <net/if.h>

#include <thread>

namespace {

constexpr uint32_t kComputer = 0xC0000201;        // 192.0.2.1/24 on the bridge
constexpr uint32_t kFirstPrinter = 0xC000020A;    // 192.0.2.10, .11, .12
constexpr uint32_t kTwin = 0xC0000214;            // 192.0.2.20, with the MAC of .10
constexpr uint32_t kForeignPrinter = 0xCB007109;  // 203.0.113.9/24, a subnet the computer lacks
constexpr size_t kPrinters = 3;

std::string Dotted(uint32_t address) {
    return ToUtf8(FormatDottedAddress(address));
}

std::string Mac(size_t index) {
    return MacText(PrinterNetwork::MacFor(uint32_t(index)));
}

uint32_t HostOrder(const std::array<uint8_t, 4> &a) {
    return uint32_t{a[0]} << 24 | uint32_t{a[1]} << 16 | uint32_t{a[2]} << 8 | a[3];
}

class CliNetwork : public CliTest {
  protected:
    void SetUp() override {
        if (!network_.error().empty()) {
            GTEST_SKIP() << network_.error();
        }
        ASSERT_TRUE(network_.AddBridge("korvexbr0", kComputer, 24)) << network_.error();
        std::vector<PrinterNetwork::Printer> printers;
        for (uint32_t i = 0; i < kPrinters; ++i) {
            printers.push_back({"korvexbr0", kFirstPrinter + i, 24, PrinterNetwork::MacFor(i)});
        }
        printers.back().statusPort = true;
        printers.push_back({"korvexbr0", kTwin, 24, PrinterNetwork::MacFor(0)});
        printers.push_back({"korvexbr0", kForeignPrinter, 24, PrinterNetwork::MacFor(200)});
        ASSERT_TRUE(network_.AddPrinters(printers)) << network_.error();
    }

    uint32_t PrinterIp(size_t index) {
        return HostOrder(network_.printer(index).State().network.ip);
    }

    static std::string Row(const std::string &mac, uint32_t ip) {
        std::string row = mac + "  " + Dotted(ip);
        row.resize(36, ' ');
        std::string gateway = Dotted((ip & 0xFFFFFF00) | 1);
        gateway.resize(17, ' ');
        return row + "255.255.255.0    " + gateway + "9100   off";
    }

    PrinterNetwork network_;
};

TEST_F(CliNetwork, DiscoverListsEveryPrinterOnceByItsMac) {
    const CliResult found = Cli({"discover", "--timeout", "2"});
    EXPECT_EQ(found.exitStatus, 0) << found.out;
    // The foreign printer answers by broadcast; the twins share one entry, the first
    // answer's.
    const std::string twin = found.out.find(Row(Mac(0), kTwin)) != std::string::npos
                                 ? Row(Mac(0), kTwin)
                                 : Row(Mac(0), kFirstPrinter);
    EXPECT_EQ(found.out,
              "MAC                IP               Mask             Gateway          Port   "
              "DHCP\n" +
                  twin + "\n" + Row(Mac(1), kFirstPrinter + 1) + "\n" +
                  Row(Mac(2), kFirstPrinter + 2) + "\n" + Row(Mac(200), kForeignPrinter) +
                  "\nPrinters answered: 5 (4 MAC addresses)\n");

    const CliResult json = Cli({"--json", "discover", "--timeout", "1"});
    EXPECT_NE(json.out.find("{\"mac\":\"" + Mac(200) +
                            "\",\"ip\":\"203.0.113.9\",\"mask\":\"255.255.255.0\",\"gateway\":"
                            "\"203.0.113.1\",\"port\":9100,\"dhcp\":false,\"sender\":"
                            "\"203.0.113.9\"}"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find(",\"answered\":5}"), std::string::npos) << json.out;
}

TEST_F(CliNetwork, SetIpGivesOnlyThatPrinterItsNewAddress) {
    const uint32_t newAddress = 0xC0000273;  // 192.0.2.115
    const CliResult saved = Cli({"set-ip", "--mac", Mac(1), "--ip", Dotted(newAddress)});
    EXPECT_EQ(saved.exitStatus, 0) << saved.out;
    // Mask and gateway are the printer's own, from its answer.
    EXPECT_EQ(saved.out, "SAVE sent to " + Mac(1) +
                             ": IP 192.0.2.115, mask 255.255.255.0, gateway 192.0.2.1, DHCP off\n");
    for (int wait = 0; wait < 2000 && PrinterIp(1) != newAddress; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(PrinterIp(1), newAddress);
    EXPECT_EQ(PrinterIp(0), kFirstPrinter);
    EXPECT_EQ(PrinterIp(2), kFirstPrinter + 2);
    EXPECT_EQ(PrinterIp(3), kTwin);
    EXPECT_EQ(PrinterIp(4), kForeignPrinter);

    // Its next answer carries the new address. Given mask and gateway, no search is made,
    // and DHCP goes with them.
    const CliResult found = Cli({"discover", "--timeout", "1"});
    EXPECT_NE(found.out.find(Row(Mac(1), newAddress)), std::string::npos) << found.out;
    const CliResult foreign = Cli({"set-ip", "--mac", Mac(200), "--ip", "203.0.113.50", "--mask",
                                   "255.255.255.128", "--gateway", "203.0.113.1", "--dhcp"});
    EXPECT_EQ(foreign.exitStatus, 0) << foreign.out;
    for (int wait = 0; wait < 2000 && PrinterIp(4) == kForeignPrinter; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const vprinter::NetworkIdentity moved = network_.printer(4).State().network;
    EXPECT_EQ(HostOrder(moved.ip), 0xCB007132u);
    EXPECT_EQ(HostOrder(moved.mask), 0xFFFFFF80u);
    EXPECT_TRUE(moved.dhcp);
}

struct SetIpRefusal {
    const char *name;
    std::vector<std::string> arguments;
    const char *message;
};

TEST_F(CliNetwork, SetIpRefusesWhatThePrinterCannotLiveWithAndSendsNothing) {
    // Without a mask or gateway the printer's own are taken first.
    const std::vector<SetIpRefusal> refusals = {
        {"Unspecified",
         {"set-ip", "--mac", Mac(2), "--ip", "0.0.0.0"},
         "The IP address 0.0.0.0 cannot be given to a printer (it could not be reached any "
         "more); nothing was sent!"},
        {"GatewayElsewhere",
         {"set-ip", "--mac", Mac(2), "--ip", "192.0.2.60", "--gateway", "192.0.3.1"},
         "The gateway 192.0.3.1 is not in the printer's subnet 192.0.2.0/255.255.255.0; nothing "
         "was sent!"},
        {"MaskWithAGap",
         {"--lang", "zh", "set-ip", "--mac", Mac(2), "--ip", "192.0.2.60", "--mask",
          "255.255.0.255", "--gateway", "192.0.2.1"},
         "子网掩码255.255.0.255无效（前面须是连续的1，后面是0），未发送！"},
        {"NotAMac",
         {"set-ip", "--mac", "02-4B-56", "--ip", "192.0.2.60"},
         "02-4B-56 is not a MAC address (00-1A-2B-3C-4D-5E)"},
    };
    for (const SetIpRefusal &refusal : refusals) {
        const CliResult refused = Cli(refusal.arguments);
        EXPECT_EQ(refused.exitStatus, 1) << refusal.name;
        EXPECT_EQ(refused.err, std::string(refusal.message) + "\n") << refusal.name;
    }
    EXPECT_EQ(PrinterIp(2), kFirstPrinter + 2);

    // A MAC nobody answers for cannot have its own mask and gateway.
    const CliResult unknown =
        Cli({"set-ip", "--mac", Mac(99), "--ip", "192.0.2.61", "--timeout", "1"});
    EXPECT_EQ(unknown.exitStatus, 2);
    EXPECT_EQ(unknown.out, "No printer with the MAC address " + Mac(99) +
                               " answered within 1 s; nothing was sent. Give --mask and --gateway "
                               "to send SAVE without a search.\n");
}

TEST_F(CliNetwork, StatusAsksThePrinterOnItsPort4000) {
    ASSERT_EQ(network_.printer(2).Control("set paper-out on").reply.rfind("ok", 0), 0u);
    const CliResult status = Cli({"--ip", Dotted(kFirstPrinter + 2), "--json", "status"});
    EXPECT_EQ(status.exitStatus, 0) << status.out;
    EXPECT_NE(status.out.find("\"status\":\"Sem Papel, Online\""), std::string::npos) << status.out;
    const CliResult silent = Cli({"--ip", Dotted(kFirstPrinter), "status"});
    EXPECT_EQ(silent.exitStatus, 2);
    EXPECT_EQ(silent.out, "No connection to the printer's status port 192.0.2.10:4000\n");
}

// A printer in a subnet the computer lacks: the panel's step puts a temporary address in
// that subnet beside the adapter's own, through korvex-address-switch beside korvex-cli,
// and takes it away again.
TEST_F(CliNetwork, NetSetIpReachesAPrinterOutsideTheSubnetsThroughATemporaryAddress) {
    const uint32_t printerIp = 0xC0A87B64;  // 192.168.123.100
    PrinterNetwork::Printer outside{"korvexbr0", printerIp, 24, PrinterNetwork::MacFor(300)};
    outside.statusPort = true;
    ASSERT_TRUE(network_.AddPrinters({outside})) << network_.error();
    const size_t index = network_.printerCount() - 1;

    const CliResult moved = Cli({"--ip", Dotted(printerIp), "net-set-ip", "192.168.123.50"});
    EXPECT_EQ(moved.exitStatus, 0) << moved.out;
    EXPECT_EQ(moved.out,
              "Printer address set success！ The printer does not answer at its new address "
              "192.168.123.50 (port 9100).\n");
    ASSERT_TRUE(network_.printer(index).WaitForReceived(vprinter::kConfigStream, 8, kPatience));
    EXPECT_EQ(HexOf(network_.printer(index).Captured(vprinter::kConfigStream)),
              "1F 1B 1F 22 C0 A8 7B 32");
    const unsigned bridge = if_nametoindex("korvexbr0");
    for (const InterfaceAddress &held : ReadInterfaceAddresses()) {
        EXPECT_FALSE(held.interfaceIndex == bridge && held.address != kComputer)
            << "left on the bridge: " << Dotted(held.address);
    }
}

}  // namespace
