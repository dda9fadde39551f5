// Each korvex-cli command against the virtual printer on loopback: the bytes that arrive
// are the blocks the windows send for the same choices, and StatusText is printed.
#include "config/core/AdvancedCommands.h"
#include "tests/cli/CliFixture.h"
#include "link/Conversions.h"
#include "tests/config/HexBytes.h"

#include <algorithm>

namespace {

// One row of the table below: a command line, the bytes it must deliver, how its output must begin
// and what the settings hold afterwards. The last two have defaults, so a row names them only
// where they matter.
struct CommandCase {
    const char *name;
    // Differs from row to row, so that each case has a printer address of its own. A new row needs
    // an unused number.
    int host;  // of the printer's address 127.117.1.host
    std::vector<std::string> arguments;
    // A part in quotes stands for the characters themselves. Numbers of two bytes go low byte
    // first: a black mark length of 300 is sent as 300 * 8 = 2400, hex 0960, and so reads 60 09.
    std::vector<const char *> blocks;  // hex, in sending order
    // Only the beginning of the output is compared, so the byte counts that follow the sentence
    // need not be listed.
    const char *status = "Network send data successfully";
    // The DIP rows show the switch byte stored as a signed number: C3 is 195, and 195 - 256 gives
    // P80SW=-61, while 40 stays P76ESW=64.
    const char *settings = "";  // a line Printer.ini holds afterwards
};

void PrintTo(const CommandCase &c, std::ostream *os) {
    *os << c.name;
}

class CliCommands : public CliTest, public ::testing::WithParamInterface<CommandCase> {};

// The comparison is made on one run of bytes, so the division into blocks in the table helps the
// reader but is not itself checked.
std::vector<uint8_t> Joined(const std::vector<const char *> &blocks) {
    std::vector<uint8_t> all;
    for (const char *block : blocks) {
        const auto bytes = Hex(block);
        all.insert(all.end(), bytes.begin(), bytes.end());
    }
    return all;
}

TEST_P(CliCommands, DeliverTheWindowsBlocksAndPrintStatusText) {
    const CommandCase &c = GetParam();
    StartPrinter("127.117.1." + std::to_string(c.host));
    const CliResult result = Cli(c.arguments);
    EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
    const std::vector<uint8_t> expected = Joined(c.blocks);
    // Compared as hex text, so that a failure shows readable bytes.
    EXPECT_EQ(HexOf(Received(expected.size())), HexOf(expected));
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test for a prefix.
    EXPECT_EQ(result.out.rfind(c.status, 0), 0u) << result.out;
    EXPECT_NE(Settings().find(c.settings), std::string::npos) << Settings();
}

// Some rows pin down less obvious results. "1B4 F" becomes 1B 04 0F, as a lone digit counts as a
// whole byte. A line feed in a text goes out as 0D 0A. For PrintStartAddsTheCutsHighByte the cut
// of 40 is 320, hex 0140, and the print start of 20 is 160, hex 00A0; the start is expected as A0
// 01, with the cut's high byte 01 added to its own 00. The QR rows count the closing zero in the
// data length, so "AB" has length 3.
INSTANTIATE_TEST_SUITE_P(
    Blocks, CliCommands,
    ::testing::Values(
        CommandCase{"Cut", 1, {"cut"}, {"1D 56 42 00 0A 0A 00"}},
        CommandCase{"Drawer", 2, {"drawer"}, {"1B 70 00 1E FF 00"}, "Open the cash box success\n"},
        CommandCase{"SelfTest", 3, {"self-test"}, {"1F 1B 1F 67"}},
        CommandCase{"SerialNumber",
                    4,
                    {"serial-number", "AB00009", "--increment"},
                    {"1F 1B 02 13 14 BA 77 07 41 42 30 30 30 30 39"}},
        CommandCase{"Hex", 5, {"hex", "1B 40 0A"}, {"1B 40 0A"}},
        CommandCase{"HexLoneDigits", 6, {"hex", "1B4 F"}, {"1B 04 0F"}},
        CommandCase{"TextNumberedTwice",
                    7,
                    {"text", "ção", "--repeat", "2", "--number"},
                    {"\"No.1\" 0D 0A", "87 84 6F", "\"No.2\" 0D 0A", "87 84 6F"}},
        CommandCase{"TextLineFeedsAsCrLf", 8, {"text", "A\nB"}, {"41 0D 0A 42"}},
        CommandCase{"TextInGbk", 9, {"text", "中", "--code-page", "936"}, {"D6 D0"}},
        CommandCase{"CodePageByName", 10, {"set", "code-page", "PC860"}, {"1F 1B 1F FF 03 0A 00"}},
        CommandCase{"CodePageThai", 11, {"set", "code-page", "(Thai)"}, {"1F 1B 1F FF FF 0A 00"}},
        CommandCase{"CodePageByCode", 12, {"set", "code-page", "89"}, {"1F 1B 1F FF 59 0A 00"}},
        CommandCase{"DensityEight", 13, {"set", "density", "8"}, {"1F 1B 1F 13 14 08 00 00 00 00"}},
        CommandCase{"Speed115200", 14, {"set", "speed", "115200"}, {"1F 1B 1F BE 03 0A 00"}},
        CommandCase{
            "Width48", 15, {"set", "print-width", "48mm"}, {"1F 1B 1F E1 13 14 03 00 00 00 00"}},
        CommandCase{"Width68WithoutMm",
                    16,
                    {"set", "print-width", "68"},
                    {"1F 1B 1F E1 13 14 07 00 00 00 00"}},
        CommandCase{"Usb", 17, {"set", "interface", "usb"}, {"1F 1B 1F B8 13 14 00 00"}},
        CommandCase{"EmulatedCom", 18, {"set", "interface", "com"}, {"1F 1B 1F B8 13 14 01 00"}},
        CommandCase{"HPattern", 19, {"h-pattern"}, {"02 03 80 00"}},
        CommandCase{"BeeperOn", 20, {"set", "beeper", "on"}, {"1F 1B 1F 42 65 65 70 08 0A 00"}},
        CommandCase{"SensitivityWithSensH",
                    21,
                    {"set", "sensitivity", "1", "--second", "24"},
                    {"1F 1B 1F 83 04 05 06 30 01", "1F 1B 1F 83 04 05 06 31 18"}},
        CommandCase{"BlackMarkOnWithLength",
                    22,
                    {"set", "black-mark", "on", "--length", "300"},
                    {"1F 1B 1F 80 04 05 06 44", "1F 1B 1F 81 04 05 06 60 09 00"},
                    "Set successful!\n",
                    "BLMMAX=300"},
        CommandCase{"BlackMarkOff",
                    23,
                    {"set", "black-mark", "off"},
                    {"1F 1B 1F 80 04 05 06 66 00"},
                    "Close Black Mark successful!\n"},
        CommandCase{"BlackMarkWidth30",
                    24,
                    {"set", "black-mark", "--width", "30"},
                    {"1F 1B 1F 82 04 05 06 F0 00 00"},
                    "Set successful!\n",
                    "BLMWITCH=30"},
        CommandCase{"CutOnPos58",
                    25,
                    {"set", "black-mark", "--cut", "20", "--model", "POS-58"},
                    {"1D 28 46 04 00 02 00 A0 00 00"},
                    "Network send data successfully",
                    "BLMLCUT=20"},
        CommandCase{"CutOnPos76IsZero",
                    26,
                    {"set", "black-mark", "--cut", "20", "--model", "1"},
                    {"1D 28 46 04 00 02 00 00 00 00"}},
        CommandCase{"CutInP76Mode",
                    27,
                    {"set", "black-mark", "--cut", "60", "--length", "300", "--mode", "p76"},
                    {"1F 1B 1F 81 04 05 06 60 09 00", "1D 28 46 04 00 02 00 53 06 00"}},
        CommandCase{
            "PrintStartAddsTheCutsHighByte",
            28,
            {"set", "black-mark", "--cut", "40", "--print-start", "20", "--model", "POS-58"},
            {"1D 28 46 04 00 02 00 40 01 00", "1D 28 46 04 00 01 00 A0 01 00"}},
        CommandCase{"DipP80",
                    29,
                    {"set", "dip", "p80", "--cutter", "no", "--beep", "yes", "--speed", "38400"},
                    {"1F 1B 1F BF C3 00"},
                    "Network send data successfully",
                    "P80SW=-61"},
        CommandCase{"DipP80KeepsStoredSwitchesAndShows115200",
                    30,
                    {"set", "dip", "p80"},
                    {"1F 1B 1F BF 80 00"}},
        CommandCase{"DipP58",
                    31,
                    {"set", "dip", "p58", "--density", "dark", "--cutter-drawer", "yes"},
                    {"1F 1B 1F BF A0 00"},
                    "Network send data successfully",
                    "P58SW=-96"},
        CommandCase{"DipP76E58mm",
                    32,
                    {"set", "dip", "p76e", "--paper58", "on", "--cpl", "33/27"},
                    {"1F 1B 1F BF 40 00"},
                    "Network send data successfully",
                    "P76ESW=64"},
        CommandCase{"PaperSaving",
                    33,
                    {"set", "paper-saving", "--top-blank", "on", "--line-spacing", "75%"},
                    {"1F 1B 1F 00 0A 00 01", "1F 1B 1F 00 0A 02 4B"}},
        CommandCase{"BluetoothDefaults",
                    34,
                    {"set", "bluetooth"},
                    {"1F 1B 1F 62 74 73 0D 0A \"AT+NAMEGavomelk63\" 0D 0A \"AT+PIN704938\" 0D 0A "
                     "0D 0A 00 00"}},
        CommandCase{
            "BluetoothNameAndCommand",
            35,
            {"set", "bluetooth", "--name", "Caixa 2", "--no-pin", "--command", "AT+X\nAT+Y"},
            {"1F 1B 1F 62 74 73 0D 0A \"AT+NAMECaixa 2AT+X\" 0D 0A \"AT+Y\" 0D 0A 0D 0A "
             "00 00"}},
        CommandCase{"NetIpAlone",
                    36,
                    {"set", "net", "--ip", "192.168.123.100"},
                    {"1F 1B 1F 22 C0 A8 7B 64"}},
        CommandCase{"NetAllThree",
                    37,
                    {"set", "net", "--ip", "192.168.123.100", "--mask", "255.255.255.0",
                     "--gateway", "192.168.123.1"},
                    {"1F 1B 1F B2 C0 A8 7B 64 FF FF FF 00 C0 A8 7B 01"},
                    "Network send data successfully",
                    "GATE=192.168.123.1"},
        CommandCase{"Wifi",
                    38,
                    {"set", "wifi", "--ssid", "ab", "--key", "", "--security", "WPA2_AES_PSK"},
                    {"1F 1B 1F B3 06 61 62 00 00"},
                    "Network send data successfully",
                    "SSID=ab"},
        CommandCase{"NetAndWifiFromPrinterIni",
                    39,
                    {"set", "net-wifi", "--security", "0"},
                    {"1F 1B 1F B4 C0 A8 7B 64 FF FF FF 00 C0 A8 7B 01 00 \"Gavomelk63\" 00 "
                     "\"Gavomelk63\" 00"}},
        CommandCase{"AtCommandTrimmed",
                    40,
                    {"set", "wifi-command", "  AT+SIP=0  "},
                    {"1F 1B 1F 00 00 01 AA 22 41 54 2B 53 49 50 3D 30 22"}},
        CommandCase{"Qr",
                    41,
                    {"qr", "AB", "--level", "30%", "--scale", "16"},
                    {"1B 40 0A 1D 28 6B 30 67 10", "1D 28 6B 30 69 51",
                     "1D 28 6B 30 80 03 00 41 42 00", "1D 28 6B 30 81 1B 4A C8"}},
        CommandCase{"QrCutAtTheWindowsStart",
                    42,
                    {"qr", "AB", "--cut"},
                    {"1B 40 0A 1D 28 6B 30 67 07", "1D 28 6B 30 69 48",
                     "1D 28 6B 30 80 03 00 41 42 00", "1D 28 6B 30 81 1B 4A FA 1D 56 01"}},
        CommandCase{"QrLevelByLetter",
                    43,
                    {"qr", "A", "--level", "M", "--scale", "1"},
                    {"1B 40 0A 1D 28 6B 30 67 01", "1D 28 6B 30 69 49",
                     "1D 28 6B 30 80 02 00 41 00", "1D 28 6B 30 81 1B 4A C8"}}),
    [](const auto &info) { return std::string(info.param.name); });

// Converts a text and fills it with zero bytes up to the fixed size of its block. The size counts
// bytes, not characters: a Chinese character such as 中 takes two, D6 D0. A text longer than the
// size would be cut by the same call.
std::vector<uint8_t> Gbk(std::u16string_view text, size_t size) {
    std::string bytes = ToCodePage(text, kCodePageGbk);
    bytes.resize(size, '\0');
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void Append(std::vector<uint8_t> &all, const std::vector<uint8_t> &bytes) {
    all.insert(all.end(), bytes.begin(), bytes.end());
}

// The test prints use the offsets given, or those of Printer.ini as the window opens with.
TEST_F(CliTest, MarkTestsPrintTheBlackMarkWindowsTexts) {
    StartPrinter("127.117.2.9");
    // This 15 must turn up in the texts of the first two commands, neither of which names a print
    // offset.
    WriteSettings("[SET]\nBLMPRTCUT=15\n");
    // The direction and the cut of 35 hold for this one print. The last command is expected to
    // print the forward direction and 20 mm, so neither choice may be stored.
    ASSERT_EQ(Cli({"mark-test", "ticket", "--direction", "reverse", "--cut", "35"}).exitStatus, 0);
    ASSERT_EQ(Cli({"mark-test", "start"}).exitStatus, 0);
    ASSERT_EQ(Cli({"mark-test", "cut"}).exitStatus, 0);
    // The three prints reach the printer one after the other, so the expected bytes are put
    // together in the order of the commands and compared once at the end.
    std::vector<uint8_t> expected = Hex("1D 0C");
    Append(expected, Gbk(u"    从此处位置开始打印,距切撕纸处 15 mm\n", 50));
    Append(expected, Gbk(u"    切纸位置: 距黑标(退纸方向)处 35 mm\n", 50));
    Append(expected, Hex("1D 56 30 1D 0C"));
    Append(expected, Gbk(u"          下一个打印在此处！\n", 42));
    Append(expected, Gbk(u"           距切撕纸处 15 mm\n", 40));
    Append(expected, Gbk(u"      走纸到下一个切纸位置处切纸测试\n", 40));
    Append(expected, Gbk(u"           距黑标(进纸方向)处 20 mm\n", 40));
    Append(expected, Hex("0A 1D 56 01"));
    EXPECT_EQ(HexOf(Received(expected.size())), HexOf(expected));
}

// All five digits are nines, so the number grows by one: 99999 becomes 100000 behind the unchanged
// X. The JSON test below shows the other case, AB00009 to AB00010, where the zeros in front keep
// the width.
TEST_F(CliTest, SerialNumberIncrementTellsTheNextOne) {
    StartPrinter("127.117.2.1");
    const CliResult result = Cli({"serial-number", "X99999", "--increment"});
    EXPECT_NE(result.out.find("\nNext serial number: X100000\n"), std::string::npos) << result.out;
}

TEST_F(CliTest, ChartIsTheFourBlocksOfTheAdvancedWindow) {
    StartPrinter("127.117.2.2");
    ASSERT_EQ(Cli({"chart"}).exitStatus, 0);
    std::vector<uint8_t> expected;
    for (const Block &block : CodePageChartBlocks()) {
        expected.insert(expected.end(), block.begin(), block.end());
    }
    // The expected bytes come from a function of the program, so a fault there could change both
    // sides alike. The sum written out here, 310 bytes in four blocks, is a check that does not
    // depend on it.
    ASSERT_EQ(expected.size(), 3u + 152 + 3 + 152);
    EXPECT_EQ(HexOf(Received(expected.size())), HexOf(expected));
}

TEST_F(CliTest, BarcodesAreTheWindowsSamplesOneBlockPerType) {
    StartPrinter("127.117.2.3");
    // The names cover different spellings: one in capitals, one with its bracketed part and one in
    // small letters without it.
    ASSERT_EQ(Cli({"barcodes", "CODABAR", "EAN(JAN)13", "ean8", "--height", "1"}).exitStatus, 0);
    std::vector<uint8_t> expected;
    // The types follow the order of the arguments, not their numbers: CODABAR is 6, EAN(JAN)13 is
    // 2 and ean8 is 3. A height of 1 on the command line is expected to give samples made with 0.
    for (const int type : {6, 2, 3}) {
        const Block block = *BarcodeSample(type, 0);
        expected.insert(expected.end(), block.begin(), block.end());
    }
    EXPECT_EQ(HexOf(Received(expected.size())), HexOf(expected));
}

TEST_F(CliTest, BarcodesWithoutTypesPrintAllNineAtTheWindowsHeight) {
    StartPrinter("127.117.2.4");
    ASSERT_EQ(Cli({"barcodes"}).exitStatus, 0);
    std::vector<uint8_t> expected;
    // With no type named, each type is expected once in rising order, made with the height 128
    // that applies when --height is left out.
    for (int type = 0; type < kBarcodeTypeCount; ++type) {
        const Block block = *BarcodeSample(type, 128);
        expected.insert(expected.end(), block.begin(), block.end());
    }
    EXPECT_EQ(HexOf(Received(expected.size())), HexOf(expected));
}

// The welcome text goes out in code page 860, as the printer's own tables read it back.
TEST_F(CliTest, TestPrintIsTheWelcomeTextInCodePage860) {
    StartPrinter("127.117.2.5");
    ASSERT_EQ(Cli({"test-print"}).exitStatus, 0);
    // The whole text is not compared; it is enough that the word below occurs somewhere in these
    // bytes.
    const std::vector<uint8_t> bytes = Received(140);
    // In code page 860 ç is the single byte 87 and ã is 84. In UTF-8 each would take two bytes, so
    // a text sent without conversion is not found.
    const std::vector<uint8_t> opcao = Hex("6F 70 87 84 6F");  // "opção"
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), opcao.begin(), opcao.end()), bytes.end());
    // The log is expected to show the text in readable form, with its accents in UTF-8, although
    // the bytes sent are in code page 860.
    const auto lines = LogLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string &line) {
        return line.find("text \"Quvra Informática, sua melhor opção em\"") != std::string::npos;
    })) << ::testing::PrintToString(lines);
}

TEST_F(CliTest, SendHandsAFileOrStandardInputOverAsItIs) {
    StartPrinter("127.117.2.6");
    std::string content;
    for (int i = 0; i < 5000; ++i) {
        // As 7 is odd, the low byte of i * 7 runs through all 256 values before it repeats. Zeros,
        // line ends and bytes above 7F are thus in the file, and a conversion of any of them would
        // show.
        content.push_back(static_cast<char>(i * 7));
    }
    std::ofstream(folder_.file("receipt.bin"), std::ios::binary) << content;
    const CliResult result = Cli({"send", folder_.file("receipt.bin")});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_NE(result.out.find(" current sended:5000 bytes,"), std::string::npos) << result.out;
    // The name "-" stands for standard input, whose content is the second argument of Cli.
    EXPECT_EQ(Cli({"send", "-"}, "\x1B@tail").exitStatus, 0);
    // Both sends arrive at the same printer, so 5000 bytes of the file are followed by the 6 of
    // standard input: 1B, @ and the four letters of tail.
    const std::vector<uint8_t> bytes = Received(content.size() + 6);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content + "\x1B@tail");
}

TEST_F(CliTest, ChineseMessagesWithLangZh) {
    StartPrinter("127.117.2.7");
    // The option stands before the command's name, as --json does in the next test, since it
    // applies to the program as a whole.
    const CliResult result = Cli({"--lang", "zh", "drawer"});
    EXPECT_EQ(result.out, "开钱箱成功！\n");
}

TEST_F(CliTest, JsonReportsTheOutcomeAsOneObject) {
    StartPrinter("127.117.2.8");
    const CliResult result = Cli({"--json", "serial-number", "AB00009", "--increment"});
    EXPECT_EQ(result.exitStatus, 0);
    // The count of 15 bytes is 8 in front of the serial number and 7 for AB00009 itself, as in the
    // SerialNumber row above. The next number is a field of its own here, where the plain output
    // has a separate line, and the two fields for failures are null after a success.
    EXPECT_EQ(
        result.out.rfind("{\"command\":\"serial-number\",\"exit\":0,\"status\":\"Network "
                         "send data successfully current sended:15 bytes,total sended:15 "
                         "bytes \",\"refusal\":null,\"linkFailure\":null,\"blocksSent\":1,"
                         "\"bytesSent\":15,\"nextSerialNumber\":\"AB00010\",\"warnings\":[]}\n",
                         0),
        0u)
        << result.out;
}

}  // namespace
