// net-set-ip and net-set-id: the network panel's steps against the virtual printer's port
// 4000 on loopback (where the loopback's own subnet holds the printer, so no adapter is
// changed) and over a serial port on a pseudo-terminal.
#include "link/Conversions.h"
#include "link/Settings.h"
#include "tests/cli/CliFixture.h"
#include "tests/config/HexBytes.h"
#include "tests/support/PtySerialPort.h"

namespace {

// Each test works with its own printer and settings folder, both held by CliTest, and compares
// what reached port 4000 as hex text.
class CliPanel : public CliTest {
  protected:
    void SetUp() override { SetSettingsFolder(folder_.path()); }

    // Waits until count bytes are in, then returns everything captured so far, so surplus bytes
    // that have already come also break the comparison. A failed wait is recorded without ending
    // the test, and the comparison then shows what did arrive.
    std::string ConfigBytes(size_t count) {
        EXPECT_TRUE((*printer_)->WaitForReceived(vprinter::kConfigStream, count, kPatience));
        return HexOf((*printer_)->Captured(vprinter::kConfigStream));
    }
};

TEST_F(CliPanel, SetNewIpGoesToPort4000AndThePrinterIsLookedForAtItsNewAddress) {
    StartPrinter("127.117.10.1", true);
    vprinter::Options options;
    options.bindAddress = "127.117.10.2";
    options.statusPort = options.discoveryPort = vprinter::kPortOff;
    vprinter::PrinterThread atNewAddress(options);
    ASSERT_EQ(atNewAddress.error(), "");

    const CliResult moved = Cli({"net-set-ip", "127.117.10.2"});
    EXPECT_EQ(moved.exitStatus, 0) << moved.err;
    EXPECT_EQ(moved.out,
              "Printer address set success！ The printer answers at its new address "
              "127.117.10.2.\n");
    const CliResult silent = Cli({"--lang", "zh", "--json", "net-set-ip", "127.117.10.3"});
    EXPECT_EQ(silent.exitStatus, 0);
    EXPECT_NE(silent.out.find("\"status\":\"打印机地址设置成功！ "
                              "打印机在新地址 127.117.10.3 上没有应答（端口9100）。\",\"refusal\":"
                              "null,\"linkFailure\":null,\"blocksSent\":1,\"bytesSent\":8"),
              std::string::npos)
        << silent.out;
    EXPECT_EQ(ConfigBytes(16), "1F 1B 1F 22 7F 75 0A 02 1F 1B 1F 22 7F 75 0A 03");
}

TEST_F(CliPanel, SetIdGoesToPort4000) {
    StartPrinter("127.117.10.4", true);
    const CliResult result = Cli({"net-set-id", "1.2.3.4"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "Network send data successfully\n");
    EXPECT_EQ(ConfigBytes(9), "1F 1B 1F 33 01 02 03 04 00");
}

TEST_F(CliPanel, WithoutPort4000NothingIsSetAndTheExitIsTwo) {
    // Without the second argument the printer has no port 4000. A failed connection gives exit
    // status 2, where refused input gives 1.
    StartPrinter("127.117.10.5");
    const CliResult newIp = Cli({"net-set-ip", "127.117.10.6"});
    EXPECT_EQ(newIp.exitStatus, 2);
    EXPECT_EQ(newIp.out, "Connection fails!\n");
    const CliResult id = Cli({"--lang", "zh", "net-set-id", "1.2.3.4"});
    EXPECT_EQ(id.exitStatus, 2);
    EXPECT_EQ(id.out,
              "NET:连接失败!,如果确认当前打印机IP正确、网线接口等连接完好,"
              "且重启打印机后仍然连接失败，可尝试加大超时!\n");
}

TEST_F(CliPanel, OnASerialLinkBothGoThroughThePort) {
    PtySerialPort port(u"COM5");
    ASSERT_EQ(Cli({"--port", "COM5", "--flow", "None", "net-set-ip", "192.168.1.100"}).exitStatus,
              0);
    ASSERT_TRUE(port.waitForBytes(11));
    const CliResult id = Cli({"--port", "COM5", "--flow", "None", "net-set-id", "1.2.3.4"});
    EXPECT_EQ(id.exitStatus, 0);
    EXPECT_EQ(id.out.rfind("COM5 has been sent the data", 0), 0u) << id.out;
    ASSERT_TRUE(port.waitForBytes(24));
    EXPECT_EQ(HexOf(Bytes(port.bytes())),
              "1F 1B 1F 91 00 49 50 C0 A8 01 64 1F 1B 1F 91 00 49 44 00 77 01 02 03 04");
}

TEST_F(CliPanel, AnAddressThatIsNoneIsRefused) {
    StartPrinter("127.117.10.7", true);
    for (const char *command : {"net-set-ip", "net-set-id"}) {
        const CliResult result = Cli({command, "10.0.0.256"});
        EXPECT_EQ(result.exitStatus, 1) << command;
        EXPECT_EQ(result.err, "10.0.0.256 is not an IPv4 address (A.B.C.D)\n");
    }
    // Port 4000 is open in this test, so an empty capture comes from the refusal and not from a
    // missing port.
    EXPECT_TRUE((*printer_)->Captured(vprinter::kConfigStream).empty());
}

}  // namespace
