// The send panel against a printer on a loopback address: Print, its hexadecimal,
// numbering and time-stamp forms, the messages that send nothing, the hexadecimal view,
// clear, tabs, the repeat count and the automatic sender.
#include "tests/app/MainWindowFixture.h"

#include "controls/MessageBox.h"
#include "link/Link.h"
#include "link/StatusText.h"
#include "platform/Clock.h"
#include "tests/support/LoopbackPrinter.h"

#include <QCheckBox>
#include <QLabel>
#include <QTabBar>
#include <QToolButton>

#include <cstdlib>

namespace {
class SendPanelTest : public MainWindowTest {
  protected:
    // Every test prints to its own loopback printer, named by Printer.ini as on a user's
    // machine.
    void OpenWithPrinter(const std::string &address,
                         LoopbackPrinter::Mode mode = LoopbackPrinter::Mode::Accept) {
        // Port 9100 is the usual port for raw network printing. The mode lets a test ask for a
        // printer that refuses connections.
        printer_ = std::make_unique<LoopbackPrinter>(address, 9100, mode);
        WriteSettings("Printer Address", "IP", address);
        Open();
    }
    void Check(int id, bool on) { Find<QCheckBox>(id)->setChecked(on); }
    // Returns what each connection received, in the order of the connections, since every block
    // goes out on its own connection. The checks are EXPECT_ because ASSERT_ needs a function that
    // returns void.
    std::vector<std::string> Connections(size_t count) {
        EXPECT_TRUE(printer_->waitForConnections(count));
        EXPECT_TRUE(WaitUntil([&] {
            for (size_t index = 0; index < count; ++index) {
                // Only the connections before the last must have ended; the last may stay open, as
                // the link keeps its port open after a print. With a count of 2, index 0 is waited
                // for and index 1 is not.
                if (!printer_->connectionEnded(index) && index + 1 < count) {
                    return false;
                }
            }
            return true;
        }));
        std::vector<std::string> blocks;
        // Goes up to the connections really made, not to the count asked for, so a surplus block
        // makes the caller's comparison fail.
        for (size_t index = 0; index < printer_->connectionCount(); ++index) {
            blocks.push_back(printer_->connection(index));
        }
        return blocks;
    }

    std::unique_ptr<LoopbackPrinter> printer_;
};

TEST_F(SendPanelTest, PrintSendsTheWelcomeTextInCodePage860) {
    OpenWithPrinter("127.30.1.1");
    Click(1031);
    // In code page 860 the accented letters are single bytes: á is A0, ç is 87, ã is 84 and é is
    // 82. The a after the last ç is written as \x61 because a plain a would be read as one more
    // hexadecimal digit of \x87.
    const std::string expected =
        "Quvra Inform\xA0tica, sua melhor op\x87\x84o em\r\n\r\nImpressoras T\x82rmicas do "
        "mercado!\r\n\r\nVisite nosso site e conhe\x87\x61 a linha\r\n\r\ncompleta de produtos "
        "Quvra.\r\n";
    ASSERT_TRUE(printer_->waitForBytes(expected.size()));
    EXPECT_EQ(printer_->bytes(), expected);
    // This is the first print of the window, so the current and the total count are the same.
    EXPECT_EQ(StatusLine().toStdString(),
              "Network send data successfully current sended:" + std::to_string(expected.size()) +
                  " bytes,total sended:" + std::to_string(expected.size()) + " bytes ");
}

TEST_F(SendPanelTest, HexModeSendsTheDigitsAsBytesOncePerRepeat) {
    OpenWithPrinter("127.30.1.2");
    // The window opens with the welcome text, which switching to HEX would convert into digits.
    SetContent("");
    Click(1024);  // HEX on with an empty box only changes the mode
    SetContent("1B 40 0A");
    Find<QLineEdit>(1020)->setText("2");
    Click(1031);
    // The blanks between the pairs are dropped, so each of the two repeats carries three bytes on
    // its own connection.
    EXPECT_EQ(Connections(2),
              (std::vector<std::string>{BytesOf({0x1B, 0x40, 0x0A}), BytesOf({0x1B, 0x40, 0x0A})}));
}

TEST_F(SendPanelTest, NumberingWithTwoRepeatsSendsFourBlocks) {
    OpenWithPrinter("127.30.1.3");
    SetContent("AB");
    Check(1215, true);
    Find<QLineEdit>(1020)->setText("2");
    Click(1031);
    // Every repeat sends its number as a separate block before the content: 2 repeats of 2 blocks
    // make 4 connections.
    EXPECT_EQ(Connections(4), (std::vector<std::string>{"No.1\r\n", "AB", "No.2\r\n", "AB"}));
}

TEST_F(SendPanelTest, TimeStampFollowsTheBlockAsUtf16LittleEndian) {
    // The label shows local time, so the zone is fixed to make the constant below read 2026-12-20
    // 03:04:05 on every machine.
    setenv("TZ", "UTC", 1);
    tzset();
    SetClockSource([] { return std::time_t{1797735845}; });
    OpenWithPrinter("127.30.1.4");
    // The label opens with a different, fixed text, so the test waits until the clock has replaced
    // it before it prints.
    ASSERT_TRUE(WaitUntil([&] { return Find<QLabel>(1152)->text() == "2026-12-20 03:04:05"; }));
    SetContent("A");
    Check(1085, true);
    Click(1031);
    std::string stamp;
    // For ASCII characters, UTF-16 little endian is the character followed by a zero byte, so
    // these 23 characters become 46 bytes, while the content A still goes out as one byte.
    for (char c : std::string("\r\n2026-12-20 03:04:05\r\n")) {
        stamp += c;
        stamp += '\0';
    }
    EXPECT_EQ(Connections(2), (std::vector<std::string>{"A", stamp}));
}

struct RefusedCase {
    const char *name;
    const char *address;
    const char *content;
    bool hex;
    const char *message;
};
void PrintTo(const RefusedCase &c, std::ostream *os) {
    *os << c.name;
}

class RefusedPrintTest : public SendPanelTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedPrintTest, ShowsTheMessageAndSendsNothing) {
    OpenWithPrinter(GetParam().address);
    // The box is emptied before the mode changes, because changing the mode converts whatever the
    // box holds.
    SetContent("");
    Check(1024, GetParam().hex);
    SetContent(QString::fromUtf8(GetParam().content));
    Click(1031);
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{QString::fromUtf8(GetParam().message)});
    EXPECT_EQ(printer_->connectionCount(), 0u);
}

// Empty content gets the same message in both modes. Blanks alone do not count as empty: in HEX
// mode they reach the digit check and fail there, as do the comma and the x of 0x1B.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedPrintTest,
                         ::testing::Values(RefusedCase{"EmptyContent", "127.30.1.20", "", false,
                                                       "The input data is empty!"},
                                           RefusedCase{"EmptyHexContent", "127.30.1.21", "", true,
                                                       "The input data is empty!"},
                                           RefusedCase{"CommaInHex", "127.30.1.22", "1B,40", true,
                                                       "Hexadecimal character input Error！"},
                                           RefusedCase{"OnlyBlanksInHex", "127.30.1.23", "  \n ",
                                                       true, "Hexadecimal character input Error！"},
                                           RefusedCase{"PrefixInHex", "127.30.1.24", "0x1B", true,
                                                       "Hexadecimal character input Error！"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SendPanelTest, HexViewSwitchesBackAndForth) {
    OpenWithPrinter("127.30.1.6");
    SetContent("AB\r\nC");
    Click(1024);
    // The view breaks the line after the pair 0A, and the next line starts with the separating
    // blank before 43. Switching back ignores both and restores the five original characters.
    EXPECT_EQ(Content(), "41 42 0D 0A\r\n 43");
    Click(1024);
    EXPECT_EQ(Content(), "AB\r\nC");
}

TEST_F(SendPanelTest, BadHexLeavesTheViewAndClearsTheBox) {
    OpenWithPrinter("127.30.1.7");
    SetContent("");
    Click(1024);
    // G is no hexadecimal digit, so the conversion back to text fails and the digits stay as
    // typed.
    SetContent("4G");
    Click(1024);
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{"Hexadecimal character input Error！"});
    EXPECT_EQ(Content(), "4G");
    EXPECT_FALSE(Find<QCheckBox>(1024)->isChecked());
}

TEST_F(SendPanelTest, ClearEmptiesTheBoxAndRestartsTheCount) {
    OpenWithPrinter("127.30.1.8");
    SetContent("AB");
    Click(1031);
    ASSERT_TRUE(printer_->waitForBytes(2));
    Click(1025);
    EXPECT_EQ(Content(), "");
    SetContent("CDE");
    Click(1031);
    // The printer counts bytes over both prints, 2 and then 3, while the status line counts only
    // the 3 sent since the clear.
    ASSERT_TRUE(printer_->waitForBytes(5));
    EXPECT_EQ(StatusLine(),
              "Network send data successfully current sended:3 bytes,total sended:3 bytes ");
}

TEST_F(SendPanelTest, EachTabKeepsItsOwnContentAndMode) {
    OpenWithPrinter("127.30.1.9");
    auto *tabs = Find<QTabBar>(1226);
    EXPECT_EQ(tabs->tabText(0), "  1");
    SetContent("first");
    tabs->setCurrentIndex(1);
    EXPECT_EQ(Content(), "");
    SetContent("");
    Click(1024);
    SetContent("41");
    // Going back to the first tab must bring back its text and also its unchecked HEX box, though
    // the second tab was left in HEX mode.
    tabs->setCurrentIndex(0);
    EXPECT_EQ(Content(), "first");
    EXPECT_FALSE(Find<QCheckBox>(1024)->isChecked());
    tabs->setCurrentIndex(1);
    EXPECT_EQ(Content(), "41");
    EXPECT_TRUE(Find<QCheckBox>(1024)->isChecked());
}

TEST_F(SendPanelTest, SpinArrowsStepTheRepeatCountNeverBelowOne) {
    OpenWithPrinter("127.30.1.10");
    auto *spin = Find<QWidget>(1023);
    auto *up = spin->findChild<QToolButton *>("up");
    auto *down = spin->findChild<QToolButton *>("down");
    up->click();
    up->click();
    EXPECT_EQ(Find<QLineEdit>(1020)->text(), "3");
    // The count starts at 1 and two steps up make it 3. Four steps down would reach -1 without the
    // limit; they give 2, 1, 1, 1.
    for (int step = 0; step < 4; ++step) {
        down->click();
    }
    EXPECT_EQ(Find<QLineEdit>(1020)->text(), "1");
}

TEST_F(SendPanelTest, RepeatCountZeroSendsNothing) {
    OpenWithPrinter("127.30.1.11");
    Find<QLineEdit>(1020)->setText("0");
    Click(1031);
    // Unlike empty content, a count of zero ends the print without any message.
    EXPECT_TRUE(MessageBox::takeShownTexts().isEmpty());
    EXPECT_EQ(printer_->connectionCount(), 0u);
}

TEST_F(SendPanelTest, AutoSendWithTheCutFlagRepeatsTheCutUntilCleared) {
    OpenWithPrinter("127.30.1.12");
    Find<QLineEdit>(1082)->setText("1");
    // With this flag set, the cut block is sent instead of the content, although the box still
    // holds the welcome text.
    Click(1084);
    Click(1081);
    EXPECT_FALSE(Find<QAbstractButton>(1031)->isEnabled());
    ASSERT_TRUE(printer_->waitForConnections(3));
    Click(1081);
    EXPECT_TRUE(Find<QAbstractButton>(1031)->isEnabled());
    // The worker may send once more after the click that stops it, so the number of connections is
    // final only after its exit text appears.
    ASSERT_TRUE(
        WaitUntil([&] { return StatusLine().startsWith("Automatic sending thread was exit"); }));
    const size_t sent = printer_->connectionCount();
    // Each cut block has five bytes, so three connections must bring 15 before their content is
    // compared.
    ASSERT_TRUE(printer_->waitForBytes(sent * 5));
    for (size_t index = 0; index < sent; ++index) {
        EXPECT_EQ(printer_->connection(index), BytesOf({0x1D, 0x56, 0x01, 0x0A, 0x0A})) << index;
    }
    EXPECT_EQ(printer_->connectionCount(), sent);
}

TEST_F(SendPanelTest, AutoSendOfOneLetterSendsItWithItsZero) {
    OpenWithPrinter("127.30.1.13");
    Find<QLineEdit>(1082)->setText("1");
    SetContent("A");
    Click(1081);
    ASSERT_TRUE(printer_->waitForConnections(2));
    Click(1081);
    ASSERT_TRUE(
        WaitUntil([&] { return StatusLine().startsWith("Automatic sending thread was exit"); }));
    ASSERT_TRUE(printer_->waitForBytes(4));
    // The automatic sender adds a zero byte to the single letter, where Print sends only 41.
    EXPECT_EQ(printer_->connection(0), BytesOf({0x41, 0x00}));
    EXPECT_EQ(printer_->connection(1), BytesOf({0x41, 0x00}));
}

TEST_F(SendPanelTest, AutoSendWithEmptyContentShowsTheMessageAndKeepsPrintDisabled) {
    OpenWithPrinter("127.30.1.14");
    SetContent("");
    Click(1081);
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{"The input data is empty!"});
    // The message does not undo the click: the box stays checked, and Print stays disabled with
    // it.
    EXPECT_TRUE(Find<QCheckBox>(1081)->isChecked());
    EXPECT_FALSE(Find<QAbstractButton>(1031)->isEnabled());
    EXPECT_EQ(printer_->connectionCount(), 0u);
}

TEST_F(SendPanelTest, FailedAutoSendEndsTheWorkerWithTheExitText) {
    OpenWithPrinter("127.30.1.15", LoopbackPrinter::Mode::Refuse);
    SetContent("A");
    Click(1081);
    ASSERT_TRUE(WaitUntil(
        [&] { return StatusLine().startsWith("Automatic sending thread was exit！   "); }));
    EXPECT_EQ(StatusLine(), QString::fromStdU16String(StatusText()));
    // A worker that ends by itself leaves the box checked and Print disabled; in the tests above,
    // Print comes back when the box is clicked again.
    EXPECT_TRUE(Find<QCheckBox>(1081)->isChecked());
    EXPECT_FALSE(Find<QAbstractButton>(1031)->isEnabled());
}
}  // namespace

namespace {
// The hidden printer-IP field is where a network print takes its address from.
TEST_F(SendPanelTest, PrinterIpFieldChoosesTheNetworkPrinter) {
    OpenWithPrinter("127.30.1.30");
    LoopbackPrinter other("127.30.1.31");
    // The field is changed after the window has read the first address from Printer.ini, so the
    // print must take its address from the field at the time of printing.
    Find<QLineEdit>(1011)->setText("127.30.1.31");
    SetContent("X");
    Click(1031);
    ASSERT_TRUE(other.waitForBytes(1));
    EXPECT_EQ(other.bytes(), "X");
    EXPECT_EQ(printer_->connectionCount(), 0u);
}
}  // namespace
