// The link korvex-cli uses: the one Printer.ini saves, as the program starts with it, or
// the one the options choose; a serial port on a pseudo-terminal; and what an unreachable
// printer or a missing port leaves: exit status 2 and the link's failure text.
#include "link/Conversions.h"
#include "link/Settings.h"
#include "tests/cli/CliFixture.h"
#include "tests/config/HexBytes.h"
#include "tests/support/PtySerialPort.h"

namespace {

// The whole of standard output in the plain case, so the closing newline belongs to it; the tests
// compare it with EXPECT_EQ, not by a search.
constexpr char kNetworkFailure[] =
    "Network connection failed! If to confirm the current printer IP is correct, the cable "
    "interface connected, and restart the printer after the connection fails, you can try to "
    "increase timeout\n";

// SetSettingsFolder points the test process at folder_, the same folder Cli hands over with
// --settings. What WriteIniText and WriteIniInt write here is therefore what the started program
// reads, and it has to be set before a test makes its PtySerialPort.
class CliLink : public CliTest {
  protected:
    // The pseudo-terminal's name goes into [Ports] of this test's Printer.ini.
    void SetUp() override { SetSettingsFolder(folder_.path()); }
};

TEST_F(CliLink, TheNetworkPrinterOfPrinterIniIsTheDefault) {
    // The printer is a local one because StartPrinter would fill address_, and Cli would then add
    // --ip, so the address in Printer.ini would no longer decide the link.
    vprinter::Options options;
    options.bindAddress = "127.117.4.1";
    options.statusPort = options.discoveryPort = vprinter::kPortOff;
    options.keepInMemory = true;
    vprinter::PrinterThread printer(options);
    ASSERT_EQ(printer.error(), "");
    WriteSettings("[Printer Address]\nIP=127.117.4.1\n[Printer Set]\nPort Select=3\n");
    const CliResult result = Cli({"cut"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    // The program may exit before the printer's thread has read everything; without this wait
    // Captured could return fewer than the seven bytes compared below.
    ASSERT_TRUE(printer->WaitForReceived(vprinter::kPrintStream, 7, kPatience));
    EXPECT_EQ(HexOf(printer->Captured(vprinter::kPrintStream)), "1D 56 42 00 0A 0A 00");
}

TEST_F(CliLink, TheSerialPortOfPrinterIniOpensAtItsSpeedWithRtsFlow) {
    PtySerialPort port(u"COM3");
    WriteIniText(u"Port Name", u"Com Name", u"COM3");
    WriteIniInt(u"Printer Set", u"Port Select", 1);
    WriteIniInt(u"Printer Set", u"BaudRate Select", 38400);
    const CliResult result = Cli({"set", "density", "5"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    // rfind with position 0 gives 0 only when the text starts with this sentence, so whatever
    // follows it is left open. The 10 in it is the count of the bytes checked below.
    EXPECT_EQ(result.out.rfind("COM3 has been sent the data,if the printer is no action,please "
                               "detect connection! current sended:10 bytes",
                               0),
              0u)
        << result.out;
    ASSERT_TRUE(port.waitForBytes(10));
    EXPECT_EQ(HexOf(Bytes(port.bytes())), "1F 1B 1F 13 14 05 00 00 00 00");
    EXPECT_EQ(port.line().speed, 38400u);
    EXPECT_TRUE(port.line().hardwareFlow);
}

TEST_F(CliLink, OptionsChooseTheSerialPortItsSpeedFramingAndFlow) {
    PtySerialPort port(u"COM7");
    // Printer.ini selects no port here, so the choice comes from the options; com7 in small
    // letters must still find the COM7 entry.
    const CliResult result = Cli(
        {"--port", "com7", "--baud", "128000", "--flow", "Xon/Xoff", "--stop-bits", "2", "cut"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    ASSERT_TRUE(port.waitForBytes(7));
    // Read after the bytes have come, since they show that the program did open this port.
    const PtySerialPort::Line line = port.line();
    EXPECT_EQ(line.speed, 128000u);
    EXPECT_EQ(line.stopBits, 2);
    EXPECT_FALSE(line.hardwareFlow);
    EXPECT_TRUE(line.xonXoffOut);
    EXPECT_TRUE(line.xonXoffIn);
    // 0x11 is DC1, the usual XON character.
    EXPECT_EQ(line.xon, 0x11);
}

TEST_F(CliLink, ADevicePathIsASerialPort) {
    PtySerialPort port(u"COM9");
    // The device path goes in place of a COM name. The argument 41 is hexadecimal, 65 in decimal,
    // which arrives as the single byte A.
    const CliResult result = Cli({"--port", port.devicePath(), "--flow", "None", "hex", "41"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    ASSERT_TRUE(port.waitForBytes(1));
    EXPECT_EQ(port.bytes(), "A");
    EXPECT_FALSE(port.line().hardwareFlow);
}

TEST_F(CliLink, AnUnreachablePrinterExitsTwoWithTheLinksFailureText) {
    // No printer was started, so address_ is empty and this --ip is the only one on the command
    // line.
    const CliResult result = Cli({"--ip", "127.117.4.9", "self-test"});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.out, kNetworkFailure);
    EXPECT_EQ(result.err, "");
}

// The drawer test puts its own outcome into StatusText; the link's failure is printed first.
TEST_F(CliLink, ACommandsOwnFailureTextFollowsTheLinks) {
    const CliResult result = Cli({"--ip", "127.117.4.10", "drawer"});
    EXPECT_EQ(result.exitStatus, 2);
    // Both texts go to standard output in a fixed order, so the exact comparison also checks that
    // the link's comes first.
    EXPECT_EQ(result.out, std::string(kNetworkFailure) + "Failed to open the cash box\n");
    const CliResult json = Cli({"--ip", "127.117.4.10", "--json", "drawer"});
    EXPECT_EQ(json.exitStatus, 2);
    // With --json the two texts are kept apart: the command's own in status, the link's in
    // linkFailure. The search ends after the first sentence of the link's text and leaves the rest
    // open.
    EXPECT_NE(
        json.out.find("\"exit\":2,\"status\":\"Failed to open the cash box\",\"refusal\":null,"
                      "\"linkFailure\":\"Network connection failed!"),
        std::string::npos)
        << json.out;
}

TEST_F(CliLink, AMissingSerialPortExitsTwoWithTheOpeningText) {
    // The path lies in this test's own folder and is never created, so the opening fails whatever
    // serial devices the computer has.
    WriteIniText(u"Ports", u"COM4", FromUtf8(folder_.file("no-such-tty")));
    const CliResult result = Cli({"--port", "COM4", "cut"});
    EXPECT_EQ(result.exitStatus, 2);
    // The opening's text, with the cause the system gave.
    EXPECT_EQ(result.out, "COM4 is invalid,Please re-select the serial port! (" +
                              folder_.file("no-such-tty") +
                              ": no such device — plug it in and switch it on, or map the port "
                              "to its device in section [Ports] of Printer.ini)\n");
}

}  // namespace
