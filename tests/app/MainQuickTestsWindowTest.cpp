// The quick tests and the serial number against a loopback printer.
#include "tests/app/MainWindowFixture.h"

#include "controls/MessageBox.h"
#include "link/StatusText.h"
#include "tests/support/LoopbackPrinter.h"

namespace {
class QuickTestsTest : public MainWindowTest {
  protected:
    // The printer listens and Printer.ini names it before the window opens, because the window
    // takes its address from that file at start.
    void OpenWithPrinter(const std::string &address) {
        printer_ = std::make_unique<LoopbackPrinter>(address);
        WriteSettings("Printer Address", "IP", address);
        Open();
    }
    std::unique_ptr<LoopbackPrinter> printer_;
};

struct ButtonCase {
    const char *name;
    int button;
    const char *address;
    // A std::string rather than a C string, because the blocks contain zero bytes, at which a C
    // string would end.
    std::string bytes;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of a raw dump of the object.
void PrintTo(const ButtonCase &c, std::ostream *os) {
    *os << c.name;
}

class QuickTestButtonTest : public QuickTestsTest,
                            public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(QuickTestButtonTest, SendsItsBlock) {
    OpenWithPrinter(GetParam().address);
    Click(GetParam().button);
    // The block travels over a socket, so the test first waits for its length: 7 bytes for Cutter,
    // 6 for CashDrawer, 4 for SelfTest.
    ASSERT_TRUE(printer_->waitForBytes(GetParam().bytes.size()));
    EXPECT_EQ(printer_->bytes(), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, QuickTestButtonTest,
    ::testing::Values(
        ButtonCase{"Cutter", 1027, "127.30.2.1",
                   BytesOf({0x1D, 0x56, 0x42, 0x00, 0x0A, 0x0A, 0x00})},
        ButtonCase{"CashDrawer", 1026, "127.30.2.2", BytesOf({0x1B, 0x70, 0x00, 0x1E, 0xFF, 0x00})},
        ButtonCase{"SelfTest", 1028, "127.30.2.3", BytesOf({0x1F, 0x1B, 0x1F, 0x67})}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(QuickTestsTest, CashDrawerSaysWhetherItOpened) {
    OpenWithPrinter("127.30.2.4");
    Click(1026);
    EXPECT_EQ(StatusLine(), "Open the cash box success");
    Click(1002);  // USB with no printer attached
    // The loopback printer still listens, so this failure shows that the click goes to the
    // selected port.
    Click(1026);
    EXPECT_EQ(StatusLine(), "Failed to open the cash box");
    EXPECT_EQ(QString::fromStdU16String(StatusText()), "Failed to open the cash box");
}

TEST_F(QuickTestsTest, SerialNumberIsWrittenAndAdvanced) {
    OpenWithPrinter("127.30.2.5");
    Find<QLineEdit>(1157)->setText("AB00009");
    Click(1069);
    // Eight command bytes come before the seven characters, which gives the 15 bytes checked
    // below.
    const std::string expected =
        BytesOf({0x1F, 0x1B, 0x02, 0x13, 0x14, 0xBA, 0x77, 0x07}) + "AB00009";
    ASSERT_TRUE(printer_->waitForBytes(expected.size()));
    EXPECT_EQ(printer_->bytes(), expected);
    EXPECT_EQ(printer_->bytes().size(), 15u);
    // The number counts in its last five digits and keeps its leading zeros: 00009 becomes 00010
    // and AB stays.
    EXPECT_EQ(Find<QLineEdit>(1157)->text(), "AB00010");
}

TEST_F(QuickTestsTest, SerialNumberStaysWithoutPlusOne) {
    OpenWithPrinter("127.30.2.6");
    Find<QLineEdit>(1157)->setText("X99999");
    Click(1051);  // "+1" off
    Click(1069);
    // Eight command bytes and the six characters of X99999.
    ASSERT_TRUE(printer_->waitForBytes(14));
    EXPECT_EQ(Find<QLineEdit>(1157)->text(), "X99999");
}

struct RefusedSerial {
    const char *name;
    const char *serial;
    const char *address;
};
void PrintTo(const RefusedSerial &c, std::ostream *os) {
    *os << c.name;
}

class RefusedSerialTest : public QuickTestsTest,
                          public ::testing::WithParamInterface<RefusedSerial> {};

TEST_P(RefusedSerialTest, IsRefusedAndNothingIsSent) {
    OpenWithPrinter(GetParam().address);
    Find<QLineEdit>(1157)->setText(QString::fromUtf8(GetParam().serial));
    Click(1069);
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{"SN input Error！"});
    // A refused serial does not even open a connection, and the field keeps its text.
    EXPECT_EQ(printer_->connectionCount(), 0u);
    EXPECT_EQ(Find<QLineEdit>(1157)->text(), QString::fromUtf8(GetParam().serial));
}

// The last five characters must be digits that are not all zero: AB0A009 ends in 0A009 and AB00000
// in 00000, while 1234 has only four characters.
INSTANTIATE_TEST_SUITE_P(
    Serials, RefusedSerialTest,
    ::testing::Values(RefusedSerial{"SeventeenCharacters", "ABCDEFGHIJKL12345", "127.30.2.10"},
                      RefusedSerial{"LetterAmongLastFive", "AB0A009", "127.30.2.11"},
                      RefusedSerial{"EndsInZeros", "AB00000", "127.30.2.12"},
                      RefusedSerial{"ShorterThanFive", "1234", "127.30.2.13"},
                      RefusedSerial{"Empty", "", "127.30.2.14"}),
    [](const auto &info) { return std::string(info.param.name); });
}  // namespace
