// Every command block the program sends, decoded and applied to the printer's state.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/tools/virtual-printer/VprinterTestSupport.h"
#include "tools/virtual-printer/Interpreter.h"

namespace vprinter::test {
namespace {

using Check = std::function<void(const PrinterState &)>;

// One block of bytes with what it must mean. The bytes in before bring the printer into a starting
// condition, block is what is judged, meanings lists one entry for each logged command in order,
// and check looks at the state afterwards. A nullptr check is for blocks where the log says
// enough.
struct BlockCase {
    // Also becomes part of the GoogleTest name, so it has to be unique in its list and made of
    // letters and digits only.
    const char *name;
    std::vector<uint8_t> before;  // fed first, not checked
    std::vector<uint8_t> block;
    std::vector<std::string> meanings;  // "*" at the end: the meaning starts with the rest
    Check check;
};

// GoogleTest picks this up by argument type, so a failure shows the case's name and not a dump of
// its bytes.
void PrintTo(const BlockCase &c, std::ostream *os) {
    *os << c.name;
}

std::vector<uint8_t> None() {
    return {};
}

// The 152-byte code-page chart block of the advanced settings window.
std::vector<uint8_t> ChartBlock() {
    // 9 bytes of head, 128 characters and 15 bytes of tail make the 152. The head switches the
    // Chinese mode off with 1C 2E, so that each high byte is a character of the code page and not
    // half of a GBK pair; the tail switches it on again with 1C 26 after the cut.
    std::vector<uint8_t> block = Hex("0D 0A 1B 40 1C 2E 1B 21 00");
    // The counter is an int because a uint8_t would wrap from FF to 00 and the loop would never
    // end.
    for (int b = 0x80; b <= 0xFF; ++b) {
        block.push_back(static_cast<uint8_t>(b));
    }
    const auto tail = Hex("00 00 00 00 00 0A 1B 40 1D 56 41 48 1C 26 00");
    block.insert(block.end(), tail.begin(), tail.end());
    return block;
}

// The length is taken up to the first NUL, so zero bytes inside a block have to come from Hex or
// Repeat and not from a literal given here.
std::vector<uint8_t> Text(const char *text) {
    return std::vector<uint8_t>(text, text + std::char_traits<char>::length(text));
}

// One logo, width 1 and height 1 counted in units of 8 dots, low byte first. The data is width x
// height x 8 = 8 bytes. The repeated AA lets later cases tell whether this logo is still the
// stored one.
const std::vector<uint8_t> kLogo8x8 = Concat({Hex("1C 71 01 01 00 01 00"), Repeat(0xAA, 8)});
// The length 0D is 13: 11 bytes from 30 to 31, then two rows of one byte. Here width and height
// are in dots, 8 and 2, unlike the units of 8 in FS q.
const std::vector<uint8_t> kGraphic8x2 =
    Concat({Hex("1D 38 4C 0D 00 00 00 30 43 30 30 30 01 08 00 02 00 31"), Hex("F0 0F")});

// The table is grouped by the window or feature that sends the blocks. A new command needs an
// entry here with its exact log text, and BlockTest then runs it both whole and byte by byte.
// Padding counts as an entry of its own: zeros that are not part of a command are logged as "NUL:
// padding, ignored", so a block's trailing 00 either belongs to its command or must appear in the
// meanings. Numbers in the log are decimal although the blocks are hexadecimal.
std::vector<BlockCase> Cases() {
    return {
        // Send panel and quick tests
        {"HexPrintOfInitAndLineFeed",
         None(),
         Hex("1B 40 0A"),
         {"ESC @: initialize", "LF: print and line feed"},
         nullptr},
        {"RecordNumberLine",
         None(),
         Hex("4E 6F 2E 31 0D 0A"),
         {"text \"No.1\"", "CR: carriage return, ignored", "LF: print and line feed"},
         nullptr},
        {"WelcomeTextAccentsInPc860",
         None(),
         Hex("87 84 0A"),
         {"text \"\xC3\xA7\xC3\xA3\"", "LF: print and line feed"},
         nullptr},
        {"TimeStampInUtf16",
         None(),
         Hex("0D 00 0A 00 31 00 32 00 0D 00 0A 00"),
         {"CR: carriage return, ignored", "NUL: padding, ignored", "LF: print and line feed",
          "NUL: padding, ignored", "text \"1\"", "NUL: padding, ignored", "text \"2\"",
          "NUL: padding, ignored", "CR: carriage return, ignored", "NUL: padding, ignored",
          "LF: print and line feed", "NUL: padding, ignored"},
         nullptr},
        {"AutoSendCut",
         None(),
         Hex("1D 56 01 0A 0A"),
         {"GS V 1: partial cut", "LF: print and line feed", "LF: print and line feed"},
         [](const PrinterState &s) { EXPECT_EQ(s.partialCuts, 1); }},
        // A file of zeros sent whole through the file send of the advanced settings window.
        {"ZeroFilledFile",
         None(),
         Repeat(0, 5000),
         {"NUL x4096: padding, ignored", "NUL x904: padding, ignored"},
         nullptr},
        {"AutoSendOneLetterWithItsZero",
         None(),
         Hex("41 00"),
         {"text \"A\"", "NUL: padding, ignored"},
         nullptr},
        {"CutterTest",
         None(),
         Hex("1D 56 42 00 0A 0A 00"),
         {"GS V 66 0: feed and cut", "LF: print and line feed", "LF: print and line feed",
          "NUL: padding, ignored"},
         [](const PrinterState &s) {
             // Function 66 is logged as "feed and cut" and counted as a partial cut, whereas
             // function 65 in CodePageChartWithFontB counts as a full one.
             EXPECT_EQ(s.partialCuts, 1);
             EXPECT_EQ(s.fullCuts, 0);
         }},
        {"CashDrawerTest",
         None(),
         Hex("1B 70 00 1E FF 00"),
         {"ESC p 0 30 255: drawer pulse on pin 2 (on 60 ms, off 510 ms)", "NUL: padding, ignored"},
         [](const PrinterState &s) { EXPECT_EQ(s.drawerPulses, 1); }},
        {"SelfTest",
         None(),
         Hex("1F 1B 1F 67"),
         {"vendor print the self-test page"},
         [](const PrinterState &s) { EXPECT_EQ(s.selfTests, 1); }},
        {"SerialNumber",
         None(),
         Hex("1F 1B 02 13 14 BA 77 07 41 42 30 30 30 30 39"),
         {"vendor store serial number \"AB00009\""},
         [](const PrinterState &s) { EXPECT_EQ(s.serialNumber, "AB00009"); }},

        // Advanced settings
        {"CodePageLastLine",
         None(),
         Hex("1F 1B 1F FF 59 0A 00"),
         {"vendor code page 89: PC3041(MT)"},
         [](const PrinterState &s) { EXPECT_EQ(s.codePage, 89); }},
        {"CodePageThai",
         None(),
         Hex("1F 1B 1F FF FF 0A 00"),
         {"vendor code page 255: (Thai)"},
         [](const PrinterState &s) { EXPECT_EQ(s.codePage, 255); }},
        {"Density8",
         None(),
         Hex("1F 1B 1F 13 14 08 00 00 00 00"),
         {"vendor density 8"},
         [](const PrinterState &s) { EXPECT_EQ(s.density, 8); }},
        {"SerialSpeed38400",
         None(),
         Hex("1F 1B 1F BE 02 0A 00"),
         {"vendor serial speed 2: 38400 baud"},
         [](const PrinterState &s) { EXPECT_EQ(s.serialSpeedIndex, 2); }},
        {"SerialSpeed115200",
         None(),
         Hex("1F 1B 1F BE 03 0A 00"),
         {"vendor serial speed 3: 115200 baud"},
         [](const PrinterState &s) { EXPECT_EQ(s.serialSpeedIndex, 3); }},
        {"PrintWidth48mm",
         None(),
         Hex("1F 1B 1F E1 13 14 03 00 00 00 00"),
         {"vendor print width 3: 48 mm"},
         [](const PrinterState &s) { EXPECT_EQ(s.printWidthIndex, 3); }},
        {"InterfaceUsb",
         Hex("1F 1B 1F B8 13 14 01 00"),
         Hex("1F 1B 1F B8 13 14 00 00"),
         {"vendor interface 0: USB"},
         [](const PrinterState &s) { EXPECT_EQ(s.interface, Interface::Usb); }},
        {"InterfaceEmulatedSerial",
         None(),
         Hex("1F 1B 1F B8 13 14 01 00"),
         {"vendor interface 1: emulated serial port"},
         [](const PrinterState &s) { EXPECT_EQ(s.interface, Interface::EmulatedSerial); }},
        {"HPatternLine", None(), Hex("02 03 80 00"), {"vendor print H-pattern line"}, nullptr},
        {"BeeperOn",
         None(),
         Hex("1F 1B 1F 42 65 65 70 08 0A 00"),
         {"vendor beeper on"},
         [](const PrinterState &s) { EXPECT_TRUE(s.beeper); }},
        {"BeeperOff",
         Hex("1F 1B 1F 42 65 65 70 08 0A 00"),
         Hex("1F 1B 1F 42 65 65 70 06 0A 00"),
         {"vendor beeper off"},
         [](const PrinterState &s) { EXPECT_FALSE(s.beeper); }},
        {"SensitivityBothValues",
         None(),
         Hex("1F 1B 1F 83 04 05 06 30 18 1F 1B 1F 83 04 05 06 31 01"),
         {"vendor black-mark sensitivity 24", "vendor black-mark sensitivity (SensH) 1"},
         [](const PrinterState &s) {
             // Two commands in one block that differ in the byte before the value: 30 sets the
             // sensitivity to 18 hexadecimal, which is 24, and 31 sets the SensH value to 1.
             EXPECT_EQ(s.sensitivity, 24);
             EXPECT_EQ(s.sensitivityHigh, 1);
         }},
        {"SensitivityWithoutSensH",
         None(),
         Hex("1F 1B 1F 83 04 05 06 30 07"),
         {"vendor black-mark sensitivity 7"},
         [](const PrinterState &s) {
             EXPECT_EQ(s.sensitivity, 7);
             // Nothing in this block sets SensH, so 12 is the value a fresh PrinterState starts
             // with.
             EXPECT_EQ(s.sensitivityHigh, 12);
         }},
        {"CodePageChartWithFontB",
         None(),
         Concat({Hex("1B 4D 01"), ChartBlock()}),
         {"ESC M 1: font B", "CR: carriage return, ignored", "LF: print and line feed",
          "ESC @: initialize", "FS .: Chinese character mode off", "ESC ! 0: print mode font A",
          "text *", "NUL x5: padding, ignored", "LF: print and line feed", "ESC @: initialize",
          "GS V 65 72: feed and full cut", "FS &: Chinese character mode on",
          "NUL: padding, ignored"},
         [](const PrinterState &s) {
             // The mode is on because 1C 26 comes after the last ESC @ of the chart block. The
             // order in that block matters, as the mode was off while the chart characters were
             // read.
             EXPECT_TRUE(s.chineseMode);
             EXPECT_EQ(s.fullCuts, 1);
         }},
        {"BarcodeSampleCodabarHeight1",
         None(),
         Concat({Hex("1B 40 1B 61 01 1D 48 00 1D 77 02 1D 68 00 1D 6B 47 0C"), Text("B1234567890B"),
                 Text("CODABAR 0123456789"), Hex("0A 0A 1B 40 00")}),
         {"ESC @: initialize", "ESC a 1: align centre", "GS H 0: HRI characters not printed",
          "GS w 2: barcode module width 2", "GS h 0: barcode height 0 dots",
          "GS k 71 12: print barcode CODABAR \"B1234567890B\"", "text \"CODABAR 0123456789\"",
          "LF: print and line feed", "LF: print and line feed", "ESC @: initialize",
          "NUL: padding, ignored"},
         nullptr},
        {"BarcodeSampleCode128",
         None(),
         Concat({Hex("1D 6B 49 0A"), Text("{B01234567")}),
         {"GS k 73 10: print barcode CODE128 \"{B01234567\""},
         nullptr},

        // Black mark
        {"BlackMarkOn",
         None(),
         Hex("1F 1B 1F 80 04 05 06 44"),
         {"vendor black mark on"},
         [](const PrinterState &s) { EXPECT_TRUE(s.blackMark); }},
        {"BlackMarkOff",
         Hex("1F 1B 1F 80 04 05 06 44"),
         Hex("1F 1B 1F 80 04 05 06 66 00"),
         {"vendor black mark off", "NUL: padding, ignored"},
         [](const PrinterState &s) { EXPECT_FALSE(s.blackMark); }},
        {"MaximumTicketLength300",
         None(),
         Hex("1F 1B 1F 81 04 05 06 60 09 00"),
         {"vendor black-mark maximum ticket length 2400 units (300 mm)"},
         [](const PrinterState &s) { EXPECT_EQ(s.blackMarkMaxLength, 2400); }},
        {"WidthLimit10",
         None(),
         Hex("1F 1B 1F 82 04 05 06 50 00 00"),
         {"vendor black-mark width limit 80 units (10 mm)"},
         [](const PrinterState &s) { EXPECT_EQ(s.blackMarkWidthLimit, 80); }},
        {"WidthLimit30",
         None(),
         Hex("1F 1B 1F 82 04 05 06 F0 00 00"),
         {"vendor black-mark width limit 240 units (30 mm)"},
         [](const PrinterState &s) { EXPECT_EQ(s.blackMarkWidthLimit, 240); }},
        {"MaximumTicketLength600OutOfItsRange",
         None(),
         Hex("1F 1B 1F 81 04 05 06 C0 12 00"),
         {"vendor black-mark maximum ticket length 4800 units (600 mm)"},
         [](const PrinterState &s) { EXPECT_EQ(s.blackMarkMaxLength, 4800); }},
        {"CutPosition20Pos76Mode1",
         None(),
         Hex("1D 28 46 04 00 02 00 8E 00 00"),
         {"GS ( F 4 2 0 142 0: black-mark cut position 142 units in the feed direction",
          "NUL: padding, ignored"},
         [](const PrinterState &s) { EXPECT_EQ(s.cutPosition.value, 142); }},
        // After a cut position of 40 mm (320 units), whose high byte 01 the print start adds
        // to its own.
        {"PrintStartWithTheBlackMarkHighByte",
         None(),
         Hex("1D 28 46 04 00 01 00 A0 01 00"),
         {"GS ( F 4 1 0 160 1: black-mark print start 416 units in the feed direction",
          "NUL: padding, ignored"},
         [](const PrinterState &s) {
             // The value is two bytes, low byte first: A0 is 160 and 01 adds 256, which gives 416.
             // The byte 01 before them selects the print start and 02 the cut position; setting
             // one must not mark the other as set.
             EXPECT_TRUE(s.printStart.set);
             EXPECT_EQ(s.printStart.value, 416);
             EXPECT_FALSE(s.cutPosition.set);
         }},
        {"CutPosition20Pos58",
         None(),
         Hex("1D 28 46 04 00 02 00 A0 00 00"),
         {"GS ( F 4 2 0 160 0: black-mark cut position 160 units in the feed direction",
          "NUL: padding, ignored"},
         [](const PrinterState &s) {
             // Same value byte A0, but with a high byte of 00, so it stays 160. The 00 after the
             // selector is the direction, logged as "in the feed direction";
             // CutPositionMode1Value1619 has 01 there and is logged as "against" it.
             EXPECT_TRUE(s.cutPosition.set);
             EXPECT_EQ(s.cutPosition.value, 160);
             EXPECT_EQ(s.cutPosition.direction, 0);
         }},
        {"CutPositionMode1Value1619",
         None(),
         Hex("1D 28 46 04 00 02 01 53 06 00"),
         {"GS ( F 4 2 1 83 6: black-mark cut position 1619 units against the feed direction",
          "NUL: padding, ignored"},
         [](const PrinterState &s) { EXPECT_EQ(s.cutPosition.value, 1619); }},
        {"PrintStartMode1",
         None(),
         Hex("1D 28 46 04 00 01 00 E3 00 00"),
         {"GS ( F 4 1 0 227 0: black-mark print start 227 units in the feed direction",
          "NUL: padding, ignored"},
         [](const PrinterState &s) { EXPECT_EQ(s.printStart.value, 227); }},
        {"FeedToCutTestTextInGbk",
         Hex("1C 26"),
         Hex("20 20 20 20 20 20 D7 DF D6 BD B5 BD CF C2 D2 BB B8 F6 C7 D0 D6 BD CE BB D6 C3 B4 A6 "
             "C7 D0 D6 BD B2 E2 CA D4 0A 00 00 00"),
         {"text \"      "
          "\xE8\xB5\xB0\xE7\xBA\xB8\xE5\x88\xB0\xE4\xB8\x8B\xE4\xB8\x80\xE4\xB8\xAA\xE5\x88"
          "\x87\xE7\xBA\xB8\xE4\xBD\x8D\xE7\xBD\xAE\xE5\xA4\x84\xE5\x88\x87\xE7\xBA\xB8\xE6\xB5\x8B"
          "\xE8\xAF\x95\"",
          "LF: print and line feed", "NUL x3: padding, ignored"},
         nullptr},
        {"TicketTestAgainstTheFeedDirection",
         Hex("1C 26"),
         Concat(
             {Hex("1D 0C"),
              Hex("20 20 20 20 B4 D3 B4 CB B4 A6 CE BB D6 C3 BF AA CA BC B4 F2 D3 A1 2C BE E0 C7 "
                  "D0 CB BA D6 BD B4 A6 20 32 30 20 6D 6D 0A"),
              Repeat(0, 10),
              Hex("20 20 20 20 C7 D0 D6 BD CE BB D6 C3 3A 20 BE E0 BA DA B1 EA 28 CD CB D6 BD B7 "
                  "BD CF F2 29 B4 A6 20 32 30 20 6D 6D 0A"),
              Repeat(0, 11), Hex("1D 56 30")}),
         {"GS FF: feed marked paper to the print start",
          "text \"    从此处位置开始打印,距切撕纸处 20 mm\"", "LF: print and line feed",
          "NUL x10: padding, ignored", "text \"    切纸位置: 距黑标(退纸方向)处 20 mm\"",
          "LF: print and line feed", "NUL x11: padding, ignored", "GS V 48: full cut"},
         [](const PrinterState &s) { EXPECT_EQ(s.fullCuts, 1); }},
        {"FeedToPrintStartAndTicketCut",
         None(),
         Hex("1D 0C 1D 56 30"),
         {"GS FF: feed marked paper to the print start", "GS V 48: full cut"},
         [](const PrinterState &s) { EXPECT_EQ(s.fullCuts, 1); }},

        // DIP switches and paper saving
        {"DipSwitchesC3",
         None(),
         Hex("1F 1B 1F BF C3 00"),
         {"vendor DIP switches C3"},
         [](const PrinterState &s) { EXPECT_EQ(s.dipSwitches, 0xC3); }},
        {"DipSwitchesEveryFirstButton",
         Hex("1F 1B 1F BF C3 00"),
         Hex("1F 1B 1F BF 00 00"),
         {"vendor DIP switches 00"},
         [](const PrinterState &s) { EXPECT_EQ(s.dipSwitches, 0x00); }},
        {"DipSwitchesP58DarkWithDrawer",
         None(),
         Hex("1F 1B 1F BF A0 00"),
         {"vendor DIP switches A0"},
         [](const PrinterState &s) { EXPECT_EQ(s.dipSwitches, 0xA0); }},
        {"BlankLineCompression25",
         None(),
         Hex("1F 1B 1F 00 0A 01 19"),
         {"vendor paper saving: blank-line compression 25%"},
         [](const PrinterState &s) { EXPECT_EQ(s.blankLineCompression, 25); }},
        {"TopBlankRemovalOn",
         None(),
         Hex("1F 1B 1F 00 0A 00 01"),
         {"vendor paper saving: top blank removal on"},
         [](const PrinterState &s) { EXPECT_TRUE(s.removeTopBlank); }},
        {"LineSpacingCompression75",
         None(),
         Hex("1F 1B 1F 00 0A 02 4B"),
         {"vendor paper saving: line-spacing compression 75%"},
         [](const PrinterState &s) { EXPECT_EQ(s.lineSpacingCompression, 75); }},
        {"BarcodeHeightCompression0",
         Hex("1F 1B 1F 00 0A 03 32"),
         Hex("1F 1B 1F 00 0A 03 00"),
         {"vendor paper saving: barcode-height compression 0%"},
         [](const PrinterState &s) { EXPECT_EQ(s.barcodeHeightCompression, 0); }},

        // Bluetooth
        {"BluetoothDefaults",
         None(),
         Concat({Hex("1F 1B 1F 62 74 73 0D 0A"), Text("AT+NAMEGavomelk63"), Hex("0D 0A"),
                 Text("AT+PIN704938"), Hex("0D 0A 0D 0A 00 00")}),
         {"vendor Bluetooth name \"Gavomelk63\" PIN \"704938\""},
         [](const PrinterState &s) {
             // The whole block, from the vendor prefix to the two closing zeros, is one command
             // with one log entry, so neither its line ends nor its zeros appear as padding. The
             // name and the PIN are what stands between AT+NAME or AT+PIN and the end of the line.
             EXPECT_EQ(s.bluetoothName, "Gavomelk63");
             EXPECT_EQ(s.bluetoothPin, "704938");
         }},
        {"BluetoothNothingIncluded",
         None(),
         Concat({Hex("1F 1B 1F 62 74 73 0D 0A"), Text("AT+NAME"), Hex("0D 0A 0D 0A 00 00")}),
         {"vendor Bluetooth name query"},
         [](const PrinterState &s) { EXPECT_EQ(s.bluetoothName, "Gavomelk63"); }},
        {"BluetoothPinWithoutName",
         None(),
         Concat({Hex("1F 1B 1F 62 74 73 0D 0A"), Text("AT+NAME"), Hex("0D 0A"), Text("AT+PIN4321"),
                 Hex("0D 0A 0D 0A 00 00")}),
         {"vendor Bluetooth PIN \"4321\""},
         [](const PrinterState &s) {
             // An empty AT+NAME does not clear the name. The state keeps the one it started with,
             // which BluetoothNothingIncluded shows to be the same Gavomelk63, while the PIN is
             // replaced.
             EXPECT_EQ(s.bluetoothName, "Gavomelk63");
             EXPECT_EQ(s.bluetoothPin, "4321");
         }},
        {"BluetoothUserCommandAfterPin",
         None(),
         Concat({Hex("1F 1B 1F 62 74 73 0D 0A"), Text("AT+NAMEKx"), Hex("0D 0A"),
                 Text("AT+PIN1234"), Text("AT+BAUD8"), Hex("0D 0A 0D 0A 00 00")}),
         {"vendor Bluetooth name \"Kx\" PIN \"1234\" module command \"AT+BAUD8\""},
         [](const PrinterState &s) {
             // The module command follows the PIN with no line end between them, so
             // "AT+PIN1234AT+BAUD8" has to be parted into the PIN 1234 and the command AT+BAUD8.
             EXPECT_EQ(s.bluetoothName, "Kx");
             EXPECT_EQ(s.bluetoothPin, "1234");
             EXPECT_EQ(s.bluetoothUserCommand, "AT+BAUD8");
         }},

        // QR code, the program's short form and the standard form
        {"QrPrintOfAB",
         None(),
         Hex("1B 40 0A 1D 28 6B 30 67 10 1D 28 6B 30 69 51 1D 28 6B 30 80 03 00 41 42 00 "
             "1D 28 6B 30 81 1B 4A C8"),
         {"ESC @: initialize", "LF: print and line feed", "GS ( k 48 103: QR module size 16",
          "GS ( k 48 105: QR error correction H", "GS ( k 48 128: store QR data \"AB\"",
          "GS ( k 48 129: print the stored QR code", "ESC J 200: print and feed 200 dots"},
         [](const PrinterState &s) {
             // The program's short form has 30 right after 1D 28 6B, then the function and its
             // value, with no length in front: 67 10 is module size 16.
             EXPECT_EQ(s.qrModuleSize, 16);
             // In the short form the value 51 stands for level H. The standard form uses other
             // values for its levels, such as 31 for M in QrStandardForm.
             EXPECT_EQ(s.qrEcc, 'H');
             // The length 03 00 counts the closing zero as well, so 3 means two characters and the
             // NUL, which is not stored. QrStoreOf300Bytes shows the same with a high byte: 2D 01
             // is 301, for 300 characters and the NUL.
             EXPECT_EQ(s.qrData, "AB");
         }},
        {"QrPrintWithCut",
         None(),
         Hex("1D 28 6B 30 81 1B 4A FA 1D 56 01"),
         {"GS ( k 48 129: print the stored QR code", "ESC J 250: print and feed 250 dots",
          "GS V 1: partial cut"},
         nullptr},
        {"QrStoreOf300Bytes",
         None(),
         Concat({Hex("1D 28 6B 30 80 2D 01"), Repeat(0x51, 300), Hex("00")}),
         {"GS ( k 48 128: store QR data *"},
         [](const PrinterState &s) { EXPECT_EQ(s.qrData, std::string(300, 'Q')); }},
        {"QrStandardForm",
         None(),
         Hex("1D 28 6B 03 00 31 43 05 1D 28 6B 03 00 31 45 31 1D 28 6B 05 00 31 50 30 58 59 "
             "1D 28 6B 03 00 31 51 30"),
         {"GS ( k 3 49 67: QR module size 5", "GS ( k 3 49 69: QR error correction M",
          "GS ( k 5 49 80: store QR data \"XY\"", "GS ( k 3 49 81: print the stored QR code"},
         [](const PrinterState &s) {
             // The standard form has a length after 1D 28 6B, low byte first, counting the bytes
             // that follow it. Both forms set the same three fields, so what one stores the other
             // could print.
             EXPECT_EQ(s.qrModuleSize, 5);
             EXPECT_EQ(s.qrEcc, 'M');
             // The length 5 covers 31 50 30 and two characters. There is no closing zero here,
             // unlike the short form, so nothing may be cut off the end.
             EXPECT_EQ(s.qrData, "XY");
         }},

        // Logos
        {"LogoDownload8x8",
         None(),
         Concat({kLogo8x8, Hex("00 00 00")}),
         {"FS q 1: define 1 NV logo (8 x 8 dots)", "NUL x3: padding, ignored"},
         [](const PrinterState &s) {
             // ASSERT rather than EXPECT, because with an empty list the next line would read an
             // element that does not exist.
             ASSERT_EQ(s.nvLogos.size(), 1u);
             // The state keeps the bytes as they were sent, in column order. They are turned into
             // rows for the paper, as LogoColumnBandsReachThePaperAsRows shows.
             EXPECT_EQ(s.nvLogos[0].columnBands, Repeat(0xAA, 8));
         }},
        {"LogoDownloadUndecodable",
         None(),
         Hex("1C 71 01 00 00 00 00 00 00 00"),
         {"FS q 1: define 1 NV logo (0 x 0 dots)", "NUL x3: padding, ignored"},
         [](const PrinterState &s) { EXPECT_EQ(s.nvLogos.size(), 1u); }},
        {"LogoErase",
         Concat({Hex("1C 71 02 01 00 01 00"), Repeat(1, 8), Hex("01 00 01 00"), Repeat(2, 8)}),
         Hex("1C 71 01 01 00 01 00 00 00 00 00 00 00 00 00"),
         {"FS q 1: define 1 NV logo (8 x 8 dots)"},
         [](const PrinterState &s) {
             // Two logos were stored before, and one is left: each complete FS q replaces the
             // whole set and does not add to it. Erasing is therefore a download of one blank
             // logo, and its eight zeros are image data, not padding.
             ASSERT_EQ(s.nvLogos.size(), 1u);
             EXPECT_EQ(s.nvLogos[0].columnBands, Repeat(0, 8));
         }},
        {"LogoPrintWithCut",
         kLogo8x8,
         Hex("1B 40 1B 61 01 1D 54 1C 70 01 30 1B 40 00 0A 0A 0A 0A 0A 0A 00 1D 56 01 00 0A 0A 00"),
         {"ESC @: initialize", "ESC a 1: align centre",
          "GS T: print position to the line start (no parameter)",
          "FS p 1 48: print NV logo 1, normal size", "ESC @: initialize", "NUL: padding, ignored",
          "LF: print and line feed", "LF: print and line feed", "LF: print and line feed",
          "LF: print and line feed", "LF: print and line feed", "LF: print and line feed",
          "NUL: padding, ignored", "GS V 1: partial cut", "NUL: padding, ignored",
          "LF: print and line feed", "LF: print and line feed", "NUL: padding, ignored"},
         nullptr},
        {"LogoPrintWithNothingStored",
         None(),
         Hex("1C 70 01 30"),
         {"FS p 1 48: NV logo 1 is not defined, nothing printed"},
         nullptr},
        {"MultipleLogosSlots1And3",
         None(),
         Concat(
             {Hex("1C 71 02 01 00 01 00"), Repeat(0x11, 8), Hex("01 00 01 00"), Repeat(0x33, 8)}),
         {"FS q 2: define 2 NV logos (8 x 8 dots, 8 x 8 dots)"},
         [](const PrinterState &s) {
             // Each logo brings its own four size bytes before its data, so the second one is
             // found only after the first one's size has been worked out.
             ASSERT_EQ(s.nvLogos.size(), 2u);
             EXPECT_EQ(s.nvLogos[1].columnBands, Repeat(0x33, 8));
         }},
        // Slot 2 names a file deleted after it was chosen: the head announces three images
        // and only the first follows; the logos stored before stay.
        {"MultipleLogosStoppedAfterSlot1",
         kLogo8x8,
         Concat({Hex("1C 71 03 01 00 01 00"), Repeat(0x11, 8)}),
         {"truncated command, dropped"},
         [](const PrinterState &s) {
             // A set takes effect only when all of it has arrived. The head promises three logos,
             // the stream ends after one, and the incomplete command is dropped whole, so the AA
             // logo is untouched by the 11 bytes already received.
             ASSERT_EQ(s.nvLogos.size(), 1u);
             EXPECT_EQ(s.nvLogos[0].columnBands, Repeat(0xAA, 8));
         }},
        {"LogoDownload100x50",
         None(),
         Concat({Hex("1C 71 01 0D 00 07 00"), Repeat(0x5A, 728), Hex("00 00 00")}),
         {"FS q 1: define 1 NV logo (104 x 56 dots)", "NUL x3: padding, ignored"},
         [](const PrinterState &s) {
             ASSERT_EQ(s.nvLogos.size(), 1u);
             // A picture of 100 x 50 dots is filled up to whole units of 8 both ways: 13 x 8 = 104
             // and 7 x 8 = 56. The data is 13 x 7 x 8 = 728 bytes, and the three zeros after it
             // are padding again.
             EXPECT_EQ(s.nvLogos[0].columnBands.size(), 728u);
         }},

        // NV graphics
        {"NvGraphicDownload100x50",
         None(),
         Concat({Hex("1D 38 4C 95 02 00 00 30 43 30 30 30 01 68 00 32 00 31"), Repeat(0xC3, 650)}),
         {"GS 8 L 661 48 67: define NV graphic key 48 48 (104 x 50 dots)"},
         [](const PrinterState &s) {
             // Graphics are kept by the pair of key bytes, here 30 30, which is 48, 48.
             ASSERT_EQ(s.nvGraphics.count({48, 48}), 1u);
             // Only the width is filled up to whole bytes: 104 / 8 = 13 bytes a row, times 50
             // rows, is 650. The declared length 95 02 is 661, those 650 and the 11 parameter
             // bytes.
             EXPECT_EQ(s.nvGraphics.at({48, 48}).rows.size(), 650u);
         }},
        {"NvGraphicUndecodable",
         None(),
         Hex("1D 38 4C 0B 00 00 00 30 43 30 30 30 01 00 00 00 00 31"),
         {"GS 8 L 11 48 67: define NV graphic key 48 48 (0 x 0 dots)"},
         [](const PrinterState &s) {
             // A graphic of 0 x 0 dots has no data, since its length 11 covers the parameters
             // alone, but its key is taken all the same.
             EXPECT_EQ(s.nvGraphics.count({48, 48}), 1u);
         }},
        {"NvGraphicPrintDoubleWidth",
         kGraphic8x2,
         Hex("1B 40 1B 61 01 1D 54 1D 28 4C 06 00 30 45 30 30 02 01"),
         {"ESC @: initialize", "ESC a 1: align centre",
          "GS T: print position to the line start (no parameter)",
          "GS ( L 6 48 69: print NV graphic key 48 48 at 2 x 1"},
         nullptr},
        // kc2 = 300 goes out as its low byte 2C.
        {"NvGraphicKeyCode2300DownloadAndPrint",
         None(),
         Hex("1D 38 4C 0D 00 00 00 30 43 30 30 2C 01 08 00 02 00 31 F0 0F "
             "1D 28 4C 06 00 30 45 30 2C 01 02"),
         {"GS 8 L 13 48 67: define NV graphic key 48 44 (8 x 2 dots)",
          "GS ( L 6 48 69: print NV graphic key 48 44 at 1 x 2"},
         [](const PrinterState &s) {
             // Key bytes are compared as sent, so the download and the print command find each
             // other under 48, 44. The last two bytes of the print command are the scales across
             // and down, 1 and 2.
             ASSERT_EQ(s.nvGraphics.count({48, 44}), 1u);
             EXPECT_EQ(s.nvGraphics.at({48, 44}).rows, Hex("F0 0F"));
         }},
        {"NvGraphicDeleteOne",
         kGraphic8x2,
         Hex("1D 28 4C 04 00 30 42 30 30"),
         {"GS ( L 4 48 66: delete NV graphic key 48 48"},
         [](const PrinterState &s) { EXPECT_TRUE(s.nvGraphics.empty()); }},
        {"NvGraphicDeleteAll",
         kGraphic8x2,
         Hex("1D 28 4C 05 00 30 41 43 4C 52"),
         {"GS ( L 5 48 65: delete all NV graphics"},
         [](const PrinterState &s) { EXPECT_TRUE(s.nvGraphics.empty()); }},

        // Raster
        {"Raster384x100",
         None(),
         Concat({Hex("1D 76 30 00 30 00 64 00"), Repeat(0xFF, 4800)}),
         {"GS v 0 0 48 100: print raster image 384 x 100 dots, normal size"},
         nullptr},
        {"Raster400x10",
         None(),
         Concat({Hex("1D 76 30 00 32 00 0A 00"), Repeat(0x81, 500)}),
         {"GS v 0 0 50 10: print raster image 400 x 10 dots, normal size"},
         nullptr},

        {"Raster300Rows",
         None(),
         Concat({Hex("1D 76 30 00 01 00 2C 01"), Repeat(0x18, 300)}),
         {"GS v 0 0 1 300: print raster image 8 x 300 dots, normal size"},
         nullptr},

        // Pictures, feeds and print modes of other POS software
        {"BitImageEveryDensity",
         None(),
         Concat({Hex("1B 2A 00 02 00 80 01 1B 2A 01 01 00 FF 1B 2A 20 01 00 01 02 03"),
                 Hex("1B 2A 21 02 00"), Repeat(0xFF, 6), Hex("0A")}),
         {"ESC * 0 2 0: bit image 2 x 8 dots, 8-dot single density, 4 x 24 dots on the line",
          "ESC * 1 1 0: bit image 1 x 8 dots, 8-dot double density, 1 x 24 dots on the line",
          "ESC * 32 1 0: bit image 1 x 24 dots, 24-dot single density, 2 x 24 dots on the line",
          "ESC * 33 2 0: bit image 2 x 24 dots, 24-dot double density, 2 x 24 dots on the line",
          "LF: print and line feed"},
         nullptr},
        {"LineSpacing",
         None(),
         Hex("1B 33 18 1B 32 1B 33 00"),
         {"ESC 3 24: line spacing 24 dots", "ESC 2: default line spacing, 30 dots",
          "ESC 3 0: line spacing 0 dots"},
         nullptr},
        {"Feeds",
         None(),
         Hex("1B 4A 18 1B 64 03 1B 64 00"),
         {"ESC J 24: print and feed 24 dots", "ESC d 3: print and feed 3 lines",
          "ESC d 0: print and feed 0 lines"},
         nullptr},
        {"PrintModes",
         None(),
         Hex("1B 21 00 1B 21 01 1B 21 B8"),
         {"ESC ! 0: print mode font A", "ESC ! 1: print mode font B",
          "ESC ! 184: print mode font A, emphasized, double height, double width, underline"},
         nullptr},
        {"RasterSizeModes",
         None(),
         Hex("1D 76 30 01 01 00 02 00 FF 00 1D 76 30 32 01 00 01 00 FF 1D 76 30 33 01 00 01 00 FF"),
         {"GS v 0 1 1 2: print raster image 8 x 2 dots, double width",
          "GS v 0 50 1 1: print raster image 8 x 1 dots, double height",
          "GS v 0 51 1 1: print raster image 8 x 1 dots, double width and height"},
         nullptr},
        {"DownloadedImageDefineAndPrint",
         None(),
         Concat({Hex("1D 2A 01 02"), Repeat(0x0F, 16), Hex("1D 2F 00 1D 2F 31 1D 2F 32 1D 2F 33")}),
         {"GS * 1 2: define downloaded bit image 8 x 16 dots",
          "GS / 0: print downloaded bit image 8 x 16 dots, normal size",
          "GS / 49: print downloaded bit image 8 x 16 dots, double width",
          "GS / 50: print downloaded bit image 8 x 16 dots, double height",
          "GS / 51: print downloaded bit image 8 x 16 dots, double width and height"},
         [](const PrinterState &s) {
             ASSERT_TRUE(s.downloadedImage.has_value());
             // The size bytes count units of 8 dots: 1 across and 2 down is 8 x 16 dots, with 1 x
             // 2 x 8 = 16 data bytes. The image can be printed again and again, and its size mode
             // may come as a small number or as a digit: 0 here, then 49 to 51 for the digits 1 to
             // 3.
             EXPECT_EQ(s.downloadedImage->widthBytes, 1);
             EXPECT_EQ(s.downloadedImage->heightBands, 2);
             EXPECT_EQ(s.downloadedImage->columnBands, Repeat(0x0F, 16));
         }},
        {"DownloadedImageLostAtInitialize",
         Concat({Hex("1D 2A 01 01"), Repeat(0xFF, 8)}),
         Hex("1B 40 1D 2F 00"),
         {"ESC @: initialize", "GS / 0: no downloaded bit image defined, nothing printed"},
         [](const PrinterState &s) { EXPECT_FALSE(s.downloadedImage.has_value()); }},
        {"DownloadedImageInvalidSizeMode",
         Concat({Hex("1D 2A 01 01"), Repeat(0xFF, 8)}),
         Hex("1D 2F 04"),
         {"GS / 4: invalid size mode, nothing printed"},
         nullptr},
        // 64 x 25 bytes pass the printer's 1536: the bytes are read and the image before
        // stays.
        {"DownloadedImageTooLarge",
         Concat({Hex("1D 2A 01 01"), Repeat(0xFF, 8)}),
         Concat({Hex("1D 2A 40 19"), Repeat(0x00, size_t{64} * 25 * 8), Hex("41 1D 2A 00 05")}),
         {"GS * 64 25: size out of range, not stored", "text \"A\"",
          "GS * 0 5: size out of range, not stored"},
         [](const PrinterState &s) {
             // 64 x 25 is 1600, over the limit, yet its 12800 data bytes still have to be read
             // past. If they were not, the zeros would show up as padding before the letter A. The
             // width 0 in the second command is refused too, and carries no data to pass over.
             ASSERT_TRUE(s.downloadedImage.has_value());
             EXPECT_EQ(s.downloadedImage->widthBytes, 1);
         }},

        // Network and Wi-Fi
        {"SetIp",
         None(),
         Hex("1F 1B 1F 22 C0 A8 7B 64"),
         {"vendor set IP 192.168.123.100"},
         [](const PrinterState &s) {
             EXPECT_EQ(s.network.ip, (std::array<uint8_t, 4>{192, 168, 123, 100}));
         }},
        {"SetMaskAndGateway",
         None(),
         Hex("1F 1B 1F B0 FF FF 00 00 1F 1B 1F B1 0A 00 00 FE"),
         {"vendor set mask 255.255.0.0", "vendor set gateway 10.0.0.254"},
         [](const PrinterState &s) {
             // B0 sets the mask and B1 the gateway, each followed by four bytes. Two commands back
             // to back check that each takes exactly its four.
             EXPECT_EQ(s.network.mask, (std::array<uint8_t, 4>{255, 255, 0, 0}));
             EXPECT_EQ(s.network.gateway, (std::array<uint8_t, 4>{10, 0, 0, 254}));
         }},
        {"SetAllAddresses",
         None(),
         Hex("1F 1B 1F B2 C0 A8 7B 64 FF FF FF 00 C0 A8 7B 01"),
         {"vendor set IP 192.168.123.100, mask 255.255.255.0, gateway 192.168.123.1"},
         [](const PrinterState &s) {
             // B2 carries IP, mask and gateway in this order, 12 bytes in one command.
             EXPECT_EQ(s.network.gateway, (std::array<uint8_t, 4>{192, 168, 123, 1}));
         }},
        {"SetWifi",
         None(),
         Hex("1F 1B 1F B3 06 61 62 00 00"),
         {"vendor set Wi-Fi security type 6, SSID \"ab\", pass phrase \"\""},
         [](const PrinterState &s) {
             // After B3 comes the security type, then the SSID and the pass phrase, each closed by
             // a NUL. The second of the two zeros at the end is therefore an empty pass phrase and
             // not padding.
             EXPECT_EQ(s.wifi.securityType, 6);
             EXPECT_EQ(s.wifi.ssid, "ab");
             EXPECT_EQ(s.wifi.passPhrase, "");
         }},
        {"SetEverything",
         None(),
         Hex("1F 1B 1F B4 0A 01 02 03 FF 00 00 00 0A 01 02 FE FF 4E 00 70 77 00"),
         {"vendor set IP 10.1.2.3, mask 255.0.0.0, gateway 10.1.2.254, Wi-Fi security type 255, "
          "SSID \"N\", pass phrase \"pw\""},
         [](const PrinterState &s) {
             // B4 joins the two forms above: 12 address bytes, the security type FF, then the SSID
             // "N" and the pass phrase "pw" with a NUL each.
             EXPECT_EQ(s.network.ip, (std::array<uint8_t, 4>{10, 1, 2, 3}));
             EXPECT_EQ(s.wifi.securityType, 255);
             EXPECT_EQ(s.wifi.passPhrase, "pw");
         }},
        {"WifiAtCommand",
         None(),
         Hex("1F 1B 1F 00 00 01 AA 22 41 54 2B 53 49 50 3D 30 22"),
         {"vendor Wi-Fi module command \"AT+SIP=0\""},
         [](const PrinterState &s) { EXPECT_EQ(s.wifi.lastAtCommand, "AT+SIP=0"); }},
        {"SetIpOverOtherLinks",
         None(),
         Hex("1F 1B 1F 91 00 49 50 C0 A8 01 64"),
         {"vendor set IP 192.168.1.100"},
         [](const PrinterState &s) {
             // Over other links the command names its target in letters: 49 50 is "IP", and the
             // four address bytes follow at once.
             EXPECT_EQ(s.network.ip, (std::array<uint8_t, 4>{192, 168, 1, 100}));
         }},
        {"SetIdOverTheNetwork",
         None(),
         Hex("1F 1B 1F 33 01 02 03 04 00"),
         {"vendor set ID 1.2.3.4"},
         [](const PrinterState &s) {
             EXPECT_EQ(s.network.id, (std::array<uint8_t, 4>{1, 2, 3, 4}));
         }},
        {"SetIdOverOtherLinks",
         None(),
         Hex("1F 1B 1F 91 00 49 44 00 77 05 06 07 08"),
         {"vendor set ID 5.6.7.8"},
         [](const PrinterState &s) {
             // 49 44 is "ID". Here the two bytes 00 77 stand between the name and the value, so
             // the four bytes are 05 to 08.
             EXPECT_EQ(s.network.id, (std::array<uint8_t, 4>{5, 6, 7, 8}));
         }},
        {"AutoIpTestPrintInEnglish",
         None(),
         Text("Welcome use Auto Set IP\n"),
         {"text \"Welcome use Auto Set IP\"", "LF: print and line feed"},
         nullptr},
        {"AutoIpTestPrintInGbk",
         Hex("1C 26"),
         Hex("BB B6 D3 AD CA B9 D3 C3 D7 D4 B6 AF 49 50 C9 E8 D6 C3 0A"),
         {"text "
          "\"\xE6\xAC\xA2\xE8\xBF\x8E\xE4\xBD\xBF\xE7\x94\xA8\xE8\x87\xAA\xE5\x8A\xA8IP\xE8\xAE\xBE"
          "\xE7\xBD\xAE\"",
          "LF: print and line feed"},
         nullptr},
    };
}

// Compares one log entry with its expected text. A star at the end asks only for the same
// beginning, which is meant for long texts: "text *" accepts "text " followed by whatever comes.
bool Matches(const std::string &expected, const std::string &actual) {
    // The test for empty comes first because back() on an empty string is undefined. The empty
    // text must then be matched exactly.
    if (!expected.empty() && expected.back() == '*') {
        return actual.rfind(expected.substr(0, expected.size() - 1), 0) == 0;
    }
    return actual == expected;
}

void ExpectMeanings(const std::vector<std::string> &expected,
                    const std::vector<std::string> &actual) {
    // A differing count stops here, since the loop would otherwise read past the shorter list. The
    // printed list shows what was decoded. ASSERT leaves only this helper, so the calling test
    // goes on with its own checks.
    ASSERT_EQ(actual.size(), expected.size()) << ::testing::PrintToString(actual);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(Matches(expected[i], actual[i])) << "entry " << i << ": " << actual[i];
    }
}

// Both tests below run for each entry of Cases().
class BlockTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockTest, DecodesToItsMeaningAndUpdatesTheState) {
    const BlockCase &c = GetParam();
    PrinterState state;
    // The result of this first call is dropped; the state it leaves is what matters. It goes into
    // the next call, so a logo or a mode from before is in force when the block is decoded.
    Decode(state, c.before);
    const Decoded decoded = Decode(state, c.block);
    ExpectMeanings(c.meanings, decoded.meanings);
    // A check given as nullptr is an empty std::function, and calling one would throw.
    if (c.check) {
        c.check(state);
    }
}

// The program reconnects for every block and the network splits blocks anywhere: fed one
// byte at a time, every block must decode exactly as when it arrives whole.
TEST_P(BlockTest, DecodesTheSameWhenItArrivesByteByByte) {
    const BlockCase &c = GetParam();
    // Two states are needed, as one shared by both runs would hand the second a printer already
    // changed by the first, and entries that depend on stored logos or graphics could then differ.
    PrinterState whole;
    Decode(whole, c.before);
    const Decoded expected = Decode(whole, c.block);

    PrinterState split;
    Decode(split, c.before);
    std::vector<std::string> meanings;
    // The interpreter is built by hand to keep one alive across all the feeds. The callback writes
    // into meanings by reference, so that list is declared before it.
    StreamInterpreter interpreter(
        split, nullptr, [&](const LogEntry &entry) { meanings.emplace_back(MeaningOf(entry)); });
    for (uint8_t byte : c.block) {
        // A view of a single byte in the loop variable, valid for this pass of the loop only. The
        // interpreter has to remember for itself what belongs to a command still unfinished.
        interpreter.Feed({&byte, 1});
    }
    // What is still open at the end is settled here: a text run is logged, and a command cut short
    // is reported as truncated, as in MultipleLogosStoppedAfterSlot1. Without it the last entry of
    // some blocks would be missing.
    interpreter.Flush();
    // Compared with the whole run and not with the table, so the texts behind a star are checked
    // in full as well.
    EXPECT_EQ(meanings, expected.meanings);
}

INSTANTIATE_TEST_SUITE_P(ProgramBlocks, BlockTest, ::testing::ValuesIn(Cases()),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Robustness: a bad command costs only its own bytes.

struct StreamCase {
    const char *name;
    std::vector<uint8_t> bytes;
    std::vector<std::string> meanings;
};

void PrintTo(const StreamCase &c, std::ostream *os) {
    *os << c.name;
}

// Each stream starts on a fresh printer; there are no bytes to feed first and the state is not
// looked at, just the log.
class MalformedTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(MalformedTest, SkipsOnlyTheBadCommand) {
    PrinterState state;
    ExpectMeanings(GetParam().meanings, Decode(state, GetParam().bytes).meanings);
}

// Most streams put a letter after the bad command to show where reading resumes. In 1F 1B 1F FF 03
// 41 0A the byte 41 stands where the fixed ending should start, so it is read as text and not
// lost. Missing data is treated in two ways: a command whose length is known but not reached is
// dropped whole, while one that waits for a closing byte that never comes loses only its head, and
// its data is read again as text and commands.
INSTANTIATE_TEST_SUITE_P(
    Streams, MalformedTest,
    ::testing::Values(
        StreamCase{
            "WrongFixedEndingOfCodePage",
            Hex("1F 1B 1F FF 03 41 0A"),
            {"malformed vendor code page: unexpected bytes where its fixed ending belongs, skipped",
             "text \"A\"", "LF: print and line feed"}},
        StreamCase{"UnknownEscCommand",
                   Hex("1B 99 41 0A"),
                   {"unknown ESC command, skipped", "text \"A\"", "LF: print and line feed"}},
        StreamCase{"UnknownVendorFunction",
                   Hex("1F 1B 1F 99 41"),
                   {"unknown vendor command, skipped", "text \"A\""}},
        StreamCase{"UnknownControlByte", Hex("05 41"), {"unknown byte, skipped", "text \"A\""}},
        StreamCase{"UnknownCutFunction",
                   Hex("1D 56 07 41"),
                   {"malformed GS V: unknown cut function, skipped", "text \"A\""}},
        StreamCase{"HugeDeclaredGraphic",
                   Hex("1D 38 4C FF FF FF FF 41 0A"),
                   {"malformed GS 8 L: declared length larger than the printer takes, skipped",
                    "text \"A\"", "LF: print and line feed"}},
        StreamCase{"BarcodeWithoutItsNul",
                   Concat({Hex("1D 6B 04"), Repeat(0x31, 300), Hex("0A")}),
                   {"malformed GS k: barcode data without its closing NUL, skipped", "text *",
                    "LF: print and line feed"}},
        StreamCase{"BarcodeWithoutItsNulAtTheEnd",
                   Hex("1D 6B 04 31 32 0A 1B 40"),
                   {"malformed GS k: barcode data without its closing NUL, skipped", "text \"12\"",
                    "LF: print and line feed", "ESC @: initialize"}},
        StreamCase{"WifiCommandWithoutItsClosingQuoteAtTheEnd",
                   Hex("1F 1B 1F 00 00 01 AA 22 41 54 0A 1D 56 00"),
                   {"malformed vendor Wi-Fi module command: text without its end, skipped",
                    "text \"AT\"", "LF: print and line feed", "GS V 0: full cut"}},
        StreamCase{
            "BluetoothBlockWithoutItsTailAtTheEnd",
            Concat({Hex("1F 1B 1F 62 74 73 0D 0A"), Text("AT+NAMEKx"), Hex("0D 0A 1B 40")}),
            {"malformed vendor Bluetooth: text without its end, skipped", "text \"AT+NAMEKx\"",
             "CR: carriage return, ignored", "LF: print and line feed", "ESC @: initialize"}},
        StreamCase{"TruncatedRasterAtTheEnd",
                   Hex("0A 1D 76 30 00 01 00 05 00 FF"),
                   {"LF: print and line feed", "truncated command, dropped"}},
        StreamCase{"TruncatedPrefixAtTheEnd",
                   Hex("41 1F 1B"),
                   {"text \"A\"", "unknown byte, skipped", "unknown byte, skipped"}},
        StreamCase{"UnknownBitImageMode",
                   Hex("1B 2A 02 41"),
                   {"malformed ESC *: unknown bit-image mode, skipped", "text \"A\""}},
        StreamCase{"TruncatedBitImageAtTheEnd",
                   Hex("0A 1B 2A 21 02 00 FF FF FF FF"),
                   {"LF: print and line feed", "truncated command, dropped"}},
        StreamCase{"TruncatedDownloadedImageAtTheEnd",
                   Hex("1D 2A 01 01 FF FF"),
                   {"truncated command, dropped"}},
        StreamCase{"QrDataLongerThanSent",
                   Hex("1D 28 6B 30 80 FF 00 41"),
                   {"truncated command, dropped"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(InterpreterTest, LogsTheOffsetOfEveryCommandInTheStream) {
    PrinterState state;
    const Decoded decoded = Decode(state, Hex("1B 40 41 42 0A 1D 56 42 00"));
    // 1B 40 takes bytes 0 and 1, the text 41 42 starts at 2, the line feed is at 4 and the cut at
    // 5. An offset is where the entry's first byte stands.
    EXPECT_EQ(decoded.offsets, (std::vector<uint64_t>{0, 2, 4, 5}));
}

// The multiple logo window sends the FS q head and each image in sends of their own,
// over a connection each.
TEST(InterpreterTest, MultipleLogoDownloadSpansSeveralSends) {
    PrinterState state;
    std::vector<std::string> meanings;
    StreamInterpreter interpreter(
        state, nullptr, [&](const LogEntry &entry) { meanings.emplace_back(MeaningOf(entry)); });
    // This is the head alone. It announces two logos but gives no size, so how many bytes the
    // command needs is not yet known.
    interpreter.Feed(Hex("1C 71 02"));
    interpreter.Feed(Concat({Hex("01 00 01 00"), Repeat(0x11, 8)}));
    // The first logo is complete, the command is not: nothing may be logged until the second has
    // come.
    EXPECT_TRUE(meanings.empty());
    EXPECT_TRUE(interpreter.HasPending());
    // The last byte of the second logo completes the command, and its single entry appears without
    // a Flush.
    interpreter.Feed(Concat({Hex("01 00 01 00"), Repeat(0x33, 8)}));
    EXPECT_EQ(meanings,
              (std::vector<std::string>{"FS q 2: define 2 NV logos (8 x 8 dots, 8 x 8 dots)"}));
    EXPECT_EQ(state.nvLogos.size(), 2u);
}

// Zeros that arrive one at a time, as over a slow serial link, are logged in pieces as
// they come instead of piling up unlogged, and rescanned with every byte, until the
// first other byte.
TEST(InterpreterTest, ALongRunOfZerosIsLoggedWhileItIsStillArriving) {
    PrinterState state;
    // Offsets are kept with the meanings, since the pieces of one long run have the same text and
    // differ only in where they start.
    std::vector<std::pair<uint64_t, std::string>> entries;
    StreamInterpreter interpreter(state, nullptr, [&](const LogEntry &entry) {
        entries.emplace_back(entry.offset, MeaningOf(entry));
    });
    const uint8_t zero = 0;
    for (int i = 0; i < 4096; ++i) {
        interpreter.Feed({&zero, 1});
    }
    // The entry appears with the 4096th zero, before any other byte or a Flush, and nothing is
    // left waiting.
    EXPECT_EQ(entries,
              (std::vector<std::pair<uint64_t, std::string>>{{0, "NUL x4096: padding, ignored"}}));
    EXPECT_FALSE(interpreter.HasPending());
    // Of these 5000 zeros, 4096 fill a second piece and 904 remain for a shorter one, which is
    // closed by the letter that follows. The offsets add up across the feeds: 4096 + 4096 = 8192,
    // and 8192 + 904 = 9096 for the text.
    interpreter.Feed(Repeat(0, 5000));
    interpreter.Feed(Hex("41 0A"));
    EXPECT_EQ(entries,
              (std::vector<std::pair<uint64_t, std::string>>{{0, "NUL x4096: padding, ignored"},
                                                             {4096, "NUL x4096: padding, ignored"},
                                                             {8192, "NUL x904: padding, ignored"},
                                                             {9096, "text \"A\""},
                                                             {9097, "LF: print and line feed"}}));
}

TEST(InterpreterTest, StatusRequestsAreAnsweredInOrder) {
    PrinterState state;
    state.status.paperOut = true;
    const Decoded decoded = Decode(state, Hex("1B 76 00 10 04 04 1D 72 01 10 04 09"));
    // The replies are joined in the order of the requests. The first four bytes are the same ones
    // the control line "status" shows for paper out, then DLE EOT 4 gives 72 and GS r 1 gives 0C.
    // The last request adds nothing, because its kind 9 is not known.
    EXPECT_EQ(decoded.reply, Hex("14 00 0C 00 72 0C"));
    EXPECT_EQ(decoded.meanings.back(), "DLE EOT 9: unknown status kind, not answered");
}

// ---- What reaches the paper

TEST(InterpreterTest, LogoColumnBandsReachThePaperAsRows) {
    // Column 0 has its top dot, column 7 its bottom dot.
    PrinterState state;
    RecordingSink sink;
    // The data is one byte a column, with the top dot in the highest bit. The stored logo is then
    // printed with mode 3, which doubles it both ways.
    Decode(state, Hex("1C 71 01 01 00 01 00 80 00 00 00 00 00 00 01 1C 70 01 03"), &sink);
    // Guards the first and last element read below.
    ASSERT_FALSE(sink.calls.empty());
    EXPECT_EQ(sink.calls[0], "PrintRaster 8x8 bytes 8 scale 2x2");
    // In rows, the top one has its leftmost dot set, 80, and the bottom one its rightmost, 01. An
    // image turned upside down or mirrored would start with 01.
    EXPECT_EQ(sink.lastRaster, Hex("80 00 00 00 00 00 00 01"));
    // Decode brings the stream to its end, so the job is closed although the bytes contain no cut.
    EXPECT_EQ(sink.calls.back(), "EndOfJob");
}

TEST(InterpreterTest, TextBarcodeAndQrReachTheSinkWithTheirSettings) {
    PrinterState state;
    RecordingSink sink;
    // Alignment, font and barcode settings are sent ahead and must be remembered until something
    // is printed: 68 50 is height 80, 77 02 module width 2, 48 02 the text position. No command
    // sets the QR size or level.
    Decode(state,
           Concat({Hex("1B 61 01 1B 4D 01"), Text("Hi"),
                   Hex("0A 1D 68 50 1D 77 02 1D 48 02 1D 6B 43 0C"), Text("012345678901"),
                   Hex("1D 28 6B 30 80 03 00 51 52 00 1D 28 6B 30 81 1D 56 01")}),
           &sink);
    // The centring applies to text, barcode and QR code alike. Size 3 and level L are the values a
    // fresh state has for the QR code. EndOfJob comes after the cut, when the stream ends.
    EXPECT_EQ(sink.calls,
              (std::vector<std::string>{"PrintText Hi fontB centre", "LineFeed",
                                        "PrintBarcode 67 012345678901 h80 w2 hri2 centre",
                                        "PrintQr QR size3 L centre", "Cut", "EndOfJob"}));
}

TEST(InterpreterTest, FlushPrintsAPendingTextRunAndEndsTheJobOnce) {
    PrinterState state;
    RecordingSink sink;
    std::vector<std::string> meanings;
    StreamInterpreter interpreter(
        state, &sink, [&](const LogEntry &entry) { meanings.emplace_back(MeaningOf(entry)); });
    interpreter.Feed(Text("ab"));
    interpreter.Feed(Text("cd"));
    // More text could still follow, so the run is held back across both feeds. That is why it
    // comes out as one "abcd" and not as two pieces.
    EXPECT_TRUE(meanings.empty());
    interpreter.Flush();
    // The second Flush finds nothing open and must not end the job a second time.
    interpreter.Flush();
    EXPECT_EQ(meanings, (std::vector<std::string>{"text \"abcd\""}));
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"PrintText abcd", "EndOfJob"}));
    EXPECT_FALSE(interpreter.HasPending());
}

TEST(InterpreterTest, AnEndlessLineIsPrintedInPiecesWithoutSplittingACharacter) {
    PrinterState state;
    state.chineseMode = true;
    // The single-byte letter in front shifts the pairs, so that each starts at an odd offset and a
    // cut at an even one would fall inside a pair.
    std::vector<uint8_t> line = Text("A");
    for (int i = 0; i < 3000; ++i) {
        line.push_back(0xB0);  // U+554A, two bytes in GBK
        line.push_back(0xA1);
    }
    std::vector<std::pair<uint64_t, size_t>> pieces;
    std::string printed;
    StreamInterpreter interpreter(state, nullptr, [&](const LogEntry &entry) {
        pieces.emplace_back(entry.offset, entry.bytes.size());
        printed += MeaningOf(entry);
    });
    interpreter.Feed(line);
    interpreter.Flush();
    // The letter and 2047 pairs fill 4095 bytes, and the next pair ends at 4097, so the first
    // piece runs one byte past 4096 to keep that pair together. The other 1904 of the 6001 bytes
    // come with the Flush.
    EXPECT_EQ(pieces, (std::vector<std::pair<uint64_t, size_t>>{{0, 4097}, {4097, 1904}}));
    EXPECT_EQ(printed.find('?'), std::string::npos);
}

// Text runs are scanned for their end a word at a time: a control byte at any place of
// a word, after high bytes or none, ends the run just there.
TEST(InterpreterTest, ATextRunEndsAtItsControlByteWhereverItStands) {
    // Twenty is more than two words of eight bytes, so the control byte comes to stand at each
    // place in a word.
    for (size_t length = 1; length <= 20; ++length) {
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < length; ++i) {
            // Each third byte is high. Lengths 1 and 2 have none, so the runs without high bytes
            // are covered too.
            bytes.push_back(i % 3 == 2 ? 0xE9 : static_cast<uint8_t>('a' + i));
        }
        bytes.push_back(0x0A);
        // Of these, 7F, 80 and 20 are text, although they lie close to the limits of what counts
        // as a control byte, and 1F is not. For length 3 the entries start at 0, 3, 4 and 7.
        bytes.insert(bytes.end(), {0x7F, 0x80, 0x20, 0x1F});
        PrinterState state;
        const Decoded decoded = Decode(state, bytes);
        // The entries are read by index below, so a wrong count has to stop the test here.
        ASSERT_EQ(decoded.offsets.size(), 4u) << length;
        EXPECT_EQ(decoded.offsets, (std::vector<uint64_t>{0, length, length + 1, length + 4}))
            << length;
        EXPECT_EQ(decoded.meanings[1], "LF: print and line feed") << length;
        EXPECT_EQ(decoded.meanings[3], "unknown byte, skipped") << length;
    }
}

TEST(InterpreterTest, CommandsReportStateChangesOnlyWhenTheyChangeIt) {
    PrinterState state;
    // Both the sink and the log callback may be left out; commands are still applied to the state.
    StreamInterpreter interpreter(state, nullptr, nullptr);
    interpreter.Feed(Hex("1B 40 41 0A"));
    // ESC @ was applied, but the state already had its starting values, and text and line feeds do
    // not count as a change of state.
    EXPECT_FALSE(interpreter.TakeStateChanged());
    interpreter.Feed(Hex("1F 1B 1F 13 14 03 00 00 00 00"));
    EXPECT_TRUE(interpreter.TakeStateChanged());
    // Asking also clears the mark, so a change is reported once. A caller that asks and ignores
    // the answer has lost it.
    EXPECT_FALSE(interpreter.TakeStateChanged());
}

}  // namespace
}  // namespace vprinter::test
