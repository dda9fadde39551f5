// Inputs the windows would not take: korvex-cli exits 1 with the window's message on
// standard error and sends nothing. Nothing went out when the printer's first bytes are
// those of a command sent afterwards.
#include "tests/cli/CliFixture.h"

#include <string>

namespace {

// One row of the table below: the command line to refuse and what it must answer. The last member
// has a default, so rows that need no settings can leave it out.
struct RefusalCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters and digits.
    const char *name;
    // Differs in every row, so each case has a printer address of its own and cannot meet the
    // printer of another case, even when tests run side by side.
    int host;  // of the printer's address 127.117.3.host
    std::vector<std::string> arguments;
    const char *message;  // the whole of standard error
    // Text for this case's settings, as in the row that stores a cut offset of 123456 and then
    // prints the cut test.
    const char *settings = "";
};

// GoogleTest finds this function through the type's namespace and shows the case by its name;
// otherwise it would print the raw bytes of the struct.
void PrintTo(const RefusalCase &c, std::ostream *os) {
    *os << c.name;
}

// Joins the plain fixture with a parameter, so that the rows of the table and the ordinary CliTest
// tests further down share the same helpers.
class CliRefusals : public CliTest, public ::testing::WithParamInterface<RefusalCase> {};

// Runs the refused command first and a harmless one after it, both against the same printer. The
// order matters: only a command that comes later can show that the stream was still empty.
TEST_P(CliRefusals, ExitOneWithTheMessageAndSendNothing) {
    const RefusalCase &c = GetParam();
    StartPrinter("127.117.3." + std::to_string(c.host));
    WriteSettings(c.settings);
    const CliResult refused = Cli(c.arguments);
    EXPECT_EQ(refused.exitStatus, 1);
    // The whole of standard error is compared, line end included, so a second message or a warning
    // would fail the case as well.
    EXPECT_EQ(refused.err, std::string(c.message) + "\n");
    EXPECT_EQ(refused.out, "");
    // This command has to succeed, which also shows that the printer could be reached and that the
    // silence before was not a failed connection.
    ASSERT_EQ(Cli({"hex", "AA"}).exitStatus, 0);
    const auto bytes = Received(1);
    // Waiting for one byte is enough: anything sent by the refused command would have arrived
    // ahead of AA.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "\xAA");
}

// Makes a text of a given length for the rows that go over a size limit.
std::string Long(size_t length) {
    return std::string(length, 'A');
}

// Many rows sit directly at a limit: density 9 with 8 the highest, kc1 31 and 127 around the range
// 32 to 126, a time-out of 31 with 30 the highest, COM256 after COM255, and seven pictures where
// six are allowed. Others add up: 600 characters of network name and 500 of key exceed 1024 only
// together. The files named x.bmp need not exist, since the expected message is about the key code
// or the width. The function at the end turns each row's name into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Inputs, CliRefusals,
    ::testing::Values(
        RefusalCase{"EmptyText", 1, {"text", ""}, "The input data is empty!"},
        RefusalCase{"BadHex", 2, {"hex", "1B,40"}, "Hexadecimal character input Error！"},
        RefusalCase{"HexPrefix", 3, {"hex", "0x1B"}, "Hexadecimal character input Error！"},
        RefusalCase{"HexOfBlanksOnly", 4, {"hex", " \n "}, "Hexadecimal character input Error！"},
        RefusalCase{"SerialEndingInZeros", 5, {"serial-number", "AB00000"}, "SN input Error！"},
        RefusalCase{
            "SerialOfSeventeen", 6, {"serial-number", "ABCDEFGHIJKL00001"}, "SN input Error！"},
        RefusalCase{
            "SerialWithALetterAtTheEnd", 7, {"serial-number", "AB0001X"}, "SN input Error！"},
        RefusalCase{
            "DensityNine", 8, {"set", "density", "9"}, "9 is not a whole number from 1 to 8"},
        RefusalCase{"SpeedNotInTheList",
                    9,
                    {"set", "speed", "57600"},
                    "57600 is not one of: 9600, 19200, 38400, 115200"},
        RefusalCase{"UnknownCodePage",
                    10,
                    {"set", "code-page", "PC999"},
                    "PC999 is not one of: the code pages korvex-cli code-pages lists"},
        RefusalCase{"MaxLengthOutOfRange",
                    11,
                    {"set", "black-mark", "--length", "600"},
                    "请输入一个 50 至 500 之间的整数。"},
        RefusalCase{"WidthLimitOutOfRange",
                    12,
                    {"set", "black-mark", "on", "--width", "2"},
                    "请输入一个 3 至 30 之间的整数。"},
        RefusalCase{
            "CutOffsetNotANumber", 13, {"set", "black-mark", "--cut", "2x"}, "请输入一个整数。"},
        RefusalCase{"BlackMarkWithNothing",
                    14,
                    {"set", "black-mark"},
                    "Nothing to set: give at least one of on, off, --length, --width, --cut, "
                    "--print-start"},
        RefusalCase{"StoredCutTooLongForTheTestText",
                    15,
                    {"mark-test", "cut"},
                    "The cut offset 123456 mm is too long for the test text; nothing was printed.",
                    "[SET]\nBLMLCUT=123456\n"},
        RefusalCase{"DipSwitchValue",
                    16,
                    {"set", "dip", "p58", "--density", "grey"},
                    "grey is not one of: light, dark"},
        RefusalCase{
            "AtCommandTooShort", 17, {"set", "wifi-command", " AT "}, "input cmd is too short!"},
        RefusalCase{"WifiTooLong",
                    18,
                    {"set", "wifi", "--ssid", Long(600), "--key", Long(500)},
                    "The text is too long for the printer's 1024-byte command area; nothing was "
                    "sent."},
        RefusalCase{"BluetoothTooLong",
                    19,
                    {"set", "bluetooth", "--command", Long(1000)},
                    "The Bluetooth name, PIN and user command together are longer than the "
                    "printer takes (1024 bytes in all); nothing was sent."},
        RefusalCase{"NetAddress",
                    20,
                    {"set", "net", "--ip", "192.168.1.256"},
                    "192.168.1.256 is not an IPv4 address (A.B.C.D)"},
        RefusalCase{"SecurityType",
                    21,
                    {"set", "wifi", "--security", "10"},
                    "10 is not one of: NULL, WEP64, WEP128, WPA_AES_PSK, WPA_TKIP_PSK, "
                    "WPA_TKIP_AES_PSK, WPA2_AES_PSK, WPA2_TKIP, WPA2_TKIP_AES_PSK, "
                    "WPA_WPA2_MixedMode"},
        RefusalCase{"EmptyQr", 22, {"qr", ""}, "The input data is empty!"},
        RefusalCase{"QrTooLong", 23, {"qr", Long(65535)}, "The input data is too long!"},
        RefusalCase{
            "QrScale", 24, {"qr", "AB", "--scale", "17"}, "17 is not a whole number from 1 to 16"},
        RefusalCase{"KeyCodeBelowRange",
                    25,
                    {"nv-graphic", "print", "--kc1", "31"},
                    "kc1 must be >=32，and <127"},
        RefusalCase{"KeyCodeAboveRange",
                    26,
                    {"nv-graphic", "download", "x.bmp", "--kc1", "127"},
                    "kc1 must be >=32，and <127"},
        RefusalCase{
            "RasterWithoutWidth", 27, {"raster", "x.bmp"}, "Please Select Printer`s PrintWidth!"},
        RefusalCase{"MissingPicture",
                    28,
                    {"logo", "download", "/nonexistent/logo.bmp"},
                    "/nonexistent/logo.bmp: file is not exist!"},
        RefusalCase{"SevenPictures",
                    29,
                    {"logo", "download", "1", "2", "3", "4", "5", "6", "7"},
                    "At most 6 pictures go in one download"},
        RefusalCase{"MissingFile",
                    30,
                    {"send", "/nonexistent/receipt.bin"},
                    "The file /nonexistent/receipt.bin cannot be read: No such file or directory"},
        RefusalCase{"FolderForFile",
                    31,
                    {"send", "/"},
                    "/ is not a regular file (a device, a pipe or a folder); nothing was sent."},
        RefusalCase{"DeviceForFile",
                    36,
                    {"send", "/dev/zero"},
                    "/dev/zero is not a regular file (a device, a pipe or a folder); nothing was "
                    "sent."},
        RefusalCase{"PortName",
                    32,
                    {"--port", "COM256", "cut"},
                    "COM256 is not a port: give COM1 to COM255, LPT1 to LPT3, usb, net or a "
                    "device path"},
        RefusalCase{"BaudRate",
                    33,
                    {"--baud", "1234", "cut"},
                    "1234 is not one of: 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, "
                    "128000"},
        RefusalCase{
            "TimeOut", 34, {"--timeout", "31", "cut"}, "31 is not a whole number from 1 to 30"},
        RefusalCase{"Flow",
                    35,
                    {"--flow", "CTS", "cut"},
                    "CTS is not one of: None, Xon/Xoff, RTS, RTS/XonXoff"},
        RefusalCase{
            "InChinese", 37, {"--lang", "zh", "set", "density", "0"}, "0 不是 1 至 8 之间的整数"},
        RefusalCase{"TextNotUtf8", 38, {"text", "\xC3("}, "The text given is not UTF-8"}),
    [](const auto &info) { return std::string(info.param.name); });

// No printer is started here, so the mistake has to be found before any connection is tried; a
// failed connection would give exit status 2 in place of 1.
TEST_F(CliTest, AMistakeOnTheCommandLineIsARefusalToo) {
    // The four are an unknown command, a command without its value, an unknown option and an empty
    // command line. The first one spells out its type because the type of the list is deduced from
    // it; the others are converted to it.
    for (const std::vector<std::string> &arguments : {std::vector<std::string>{"print-everything"},
                                                      {"set", "density"},
                                                      {"cut", "--colour"},
                                                      {}}) {
        const CliResult result = Cli(arguments);
        EXPECT_EQ(result.exitStatus, 1) << ::testing::PrintToString(arguments);
        // Only the presence of a message is asked for, not its wording. The argument list is
        // printed on failure, as nothing else tells the rounds of the loop apart.
        EXPECT_NE(result.err, "") << ::testing::PrintToString(arguments);
    }
}

// The bad value comes from the settings file and not from the command line, so the message names
// the file's entry and offers --port as the way past it.
TEST_F(CliTest, APortSelectOutsideTheFourKindsIsRefused) {
    WriteSettings("[Printer Set]\nPort Select=7\n");
    const CliResult result = Cli({"cut"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err,
              "Port Select in Printer.ini is 7, not 0 to 3; give the port with --port\n");
}

TEST_F(CliTest, AMissingSettingsFolderIsRefused) {
    // Calls RunCli directly in order to choose the settings folder itself. The path lies inside
    // the test's own folder, where nothing of that name has been made, and the message must repeat
    // it in full.
    const CliResult result = RunCli({"--settings", folder_.file("missing"), "cut"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "The settings folder " + folder_.file("missing") + " does not exist\n");
}

}  // namespace
