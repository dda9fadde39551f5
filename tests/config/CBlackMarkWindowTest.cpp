/*
 * Drives the black mark dialog against a loopback printer and checks what a click leaves behind:
 * the number kept in the SET section of the settings file, the status text and the exact bytes
 * sent. Buttons 1067, 1025 and 1015 read the edits before they store and send, while the test
 * prints use the values of the last read. Those values start from the settings file, or from
 * defaults where a key is missing. BlackMarkHighByte and ModelIndex live outside the window, so
 * they carry over from one window to the next and are reset for each test.
 */
#include "config/CBlackMark.h"
#include "config/core/BlackMarkCommands.h"
#include "controls/MainStatusLine.h"
#include "link/Conversions.h"
#include "link/ProgramState.h"
#include "tests/config/ConfigWindowFixture.h"

#include <QKeyEvent>
#include <QRadioButton>

namespace {

class BlackMarkWindow : public ConfigWindowTest {
  protected:
    void SetUp() override {
        ConfigWindowTest::SetUp();
        // A high byte left by an earlier cut would change the bytes of the next print start. Tests
        // that need another model than 2 set it before they open the window.
        BlackMarkHighByte = 0;
        ModelIndex = 2;
    }
};

// No key is written first, so these are the built-in lengths in millimetres. Later tests build on
// them, such as the 300 behind the bytes 60 09. Button 1000 is the feed direction and 1001 the
// reverse one.
TEST_F(BlackMarkWindow, OpensWithTheDefaultLengthsWithoutASettingsFile) {
    CBlackMark window;
    EXPECT_EQ(window.windowTitle(), "BlaceMarkSet");
    EXPECT_EQ(window.mode(), BlackMarkMode::Standard);
    EXPECT_EQ(Find<QLineEdit>(&window, 1082)->text(), "20");
    EXPECT_EQ(Find<QLineEdit>(&window, 1158)->text(), "300");
    EXPECT_EQ(Find<QLineEdit>(&window, 1157)->text(), "20");
    EXPECT_EQ(Find<QLineEdit>(&window, 1019)->text(), "10");
    EXPECT_TRUE(Checked(&window, 1000));
    EXPECT_FALSE(Checked(&window, 1001));
}

// The four numbers differ from the defaults and from each other, so an edit filled from the wrong
// key is noticed. They must be written before the window is built, because it fills its edits on
// opening.
TEST_F(BlackMarkWindow, OpensWithTheLengthsOfThePrinterIni) {
    WriteIniInt(u"SET", u"BLMLCUT", 33);
    WriteIniInt(u"SET", u"BLMPRTCUT", 44);
    WriteIniInt(u"SET", u"BLMMAX", 250);
    WriteIniInt(u"SET", u"BLMWITCH", 12);
    CBlackMark window(nullptr, BlackMarkMode::P76);
    EXPECT_EQ(window.mode(), BlackMarkMode::P76);
    EXPECT_EQ(Find<QLineEdit>(&window, 1082)->text(), "33");
    EXPECT_EQ(Find<QLineEdit>(&window, 1157)->text(), "44");
    EXPECT_EQ(Find<QLineEdit>(&window, 1158)->text(), "250");
    EXPECT_EQ(Find<QLineEdit>(&window, 1019)->text(), "12");
}

// One press of the on or off button. The same status text is expected in the dialog and in the
// main status line.
struct SwitchCase {
    const char *name;
    int button;
    LoopbackPrinter::Mode mode;
    bool chinese;
    const char *block;  // nullptr: nothing arrives
    const char16_t *status;
};

class BlackMarkSwitch : public BlackMarkWindow, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(BlackMarkSwitch, ReportsTheOutcomeInTheMainStatusLine) {
    const SwitchCase &c = GetParam();
    // Gives each case its own loopback address: the button less 1000, plus 10 for Chinese, plus 20
    // for a refusing printer. OffRefusedChinese becomes 14 + 10 + 20 = 44 and OnRefused 23 + 20 =
    // 43.
    StartPrinter("127.40.10." + std::to_string(c.button - 1000 + 10 * c.chinese +
                                               20 * (c.mode != LoopbackPrinter::Mode::Accept)),
                 c.mode);
    // Declared before the window so that it outlives it. The registration holds a pointer to this
    // local widget and is withdrawn right after the click, before the widget goes away.
    QLineEdit mainStatus;
    RegisterMainStatusLine(&mainStatus);
    CBlackMark window;
    // Set after the window is open: the language of the message is picked at the click, not when
    // the window is built.
    IsChinese = c.chinese;
    Click(&window, c.button);
    RegisterMainStatusLine(nullptr);
    EXPECT_EQ(Status(), QString::fromUtf16(c.status));
    EXPECT_EQ(mainStatus.text(), QString::fromUtf16(c.status));
    if (c.block != nullptr) {
        EXPECT_EQ(Received(1), std::vector<std::string>{c.block});
    } else {
        EXPECT_EQ(printer_->connectionCount(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    OnAndOff, BlackMarkSwitch,
    ::testing::Values(SwitchCase{"On", 1023, LoopbackPrinter::Mode::Accept, false,
                                 "1F 1B 1F 80 04 05 06 44", u"Open Black Mark successful!"},
                      SwitchCase{"Off", 1014, LoopbackPrinter::Mode::Accept, false,
                                 "1F 1B 1F 80 04 05 06 66 00", u"Close Black Mark successful!"},
                      SwitchCase{"OnChinese", 1023, LoopbackPrinter::Mode::Accept, true,
                                 "1F 1B 1F 80 04 05 06 44", u"开启黑标成功！"},
                      SwitchCase{"OffChinese", 1014, LoopbackPrinter::Mode::Accept, true,
                                 "1F 1B 1F 80 04 05 06 66 00", u"关闭黑标成功！"},
                      SwitchCase{"OnRefused", 1023, LoopbackPrinter::Mode::Refuse, false, nullptr,
                                 u"Open Black Mark failed!"},
                      SwitchCase{"OffRefusedChinese", 1014, LoopbackPrinter::Mode::Refuse, true,
                                 nullptr, u"关闭黑标失败！"}),
    [](const auto &info) { return std::string(info.param.name); });

// The file keeps millimetres, the printer gets eighths with the low byte first: 300 x 8 = 2400 =
// 0x0960, sent as 60 09.
TEST_F(BlackMarkWindow, MaximumLengthIsStoredAndSentInEighthsOfAMillimetre) {
    StartPrinter("127.40.11.1");
    CBlackMark window;
    Click(&window, 1067);
    EXPECT_EQ(IniInt(u"SET", u"BLMMAX"), 300);
    EXPECT_EQ(Status(), "Set successful!");
    EXPECT_EQ(Received(1), std::vector<std::string>{"1F 1B 1F 81 04 05 06 60 09 00"});
}

// The range only prompts and does not stop the click. The 600 is stored as typed and sent as 600 x
// 8 = 4800 = 0x12C0, so C0 12.
TEST_F(BlackMarkWindow, OutOfRangeMaximumLengthIsPromptedButStillSent) {
    StartPrinter("127.40.11.2");
    CBlackMark window;
    Type(&window, 1158, "600");
    Click(&window, 1067);
    EXPECT_EQ(MessageBox::takeShownTexts(),
              QStringList{QString::fromUtf16(u"请输入一个 50 至 500 之间的整数。")});
    EXPECT_EQ(IniInt(u"SET", u"BLMMAX"), 600);
    EXPECT_EQ(Received(1), std::vector<std::string>{"1F 1B 1F 81 04 05 06 C0 12 00"});
}

// Edit 1082 is read before 1158. The text abc ends the reading with a prompt, so the typed 400 is
// not taken over and the button goes on with the 300 from opening.
TEST_F(BlackMarkWindow, ReadingStopsAtTheFirstPromptAndLaterEditsKeepTheirOldValues) {
    StartPrinter("127.40.11.3");
    CBlackMark window;
    Type(&window, 1082, "abc");
    Type(&window, 1158, "400");
    Click(&window, 1067);
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{QString::fromUtf16(u"请输入一个整数。")});
    EXPECT_EQ(IniInt(u"SET", u"BLMMAX"), 300);
    EXPECT_EQ(Received(1), std::vector<std::string>{"1F 1B 1F 81 04 05 06 60 09 00"});
}

TEST_F(BlackMarkWindow, WidthLimitIsStoredSentAndLeavesTheSharedHighByteAtZero) {
    StartPrinter("127.40.11.4");
    // A leftover that the click has to clear. 30 mm is 30 x 8 = 240 = 0xF0, which fits in one
    // byte, so the high byte must end at 0.
    BlackMarkHighByte = 7;
    CBlackMark window;
    Type(&window, 1019, "30");
    Click(&window, 1025);
    EXPECT_EQ(IniInt(u"SET", u"BLMWITCH"), 30);
    EXPECT_EQ(BlackMarkHighByte.load(), 0);
    EXPECT_EQ(Status(), "Set successful!");
    EXPECT_EQ(Received(1), std::vector<std::string>{"1F 1B 1F 82 04 05 06 F0 00 00"});
}

// The width is stored whether or not the printer can be reached: the status reports the failure,
// yet BLMWITCH holds the default 10.
TEST_F(BlackMarkWindow, WidthLimitFailureIsReported) {
    StartPrinter("127.40.11.5", LoopbackPrinter::Mode::Refuse);
    IsChinese = true;
    CBlackMark window;
    Click(&window, 1025);
    EXPECT_EQ(Status(), QString::fromUtf16(u"设置失败！"));
    EXPECT_EQ(IniInt(u"SET", u"BLMWITCH"), 10);
}

struct CutCase {
    const char *name;
    int model;
    BlackMarkMode mode;
    const char *cut;
    bool reverse;
    const char *expected;
};

class BlackMarkCut : public BlackMarkWindow, public ::testing::WithParamInterface<CutCase> {};

TEST_P(BlackMarkCut, SendsThePositionForModelAndMode) {
    const CutCase &c = GetParam();
    // Model, mode, direction and a leading 6 in the cut length carry the weights 1, 4, 8 and 16,
    // so that cases differing in one of them get different addresses.
    StartPrinter("127.40.12." + std::to_string(1 + c.model + 4 * static_cast<int>(c.mode) +
                                               8 * c.reverse + 16 * (c.cut[0] == '6')));
    ModelIndex = c.model;
    CBlackMark window(nullptr, c.mode);
    Type(&window, 1082, c.cut);
    Find<QRadioButton>(&window, c.reverse ? 1001 : 1000)->setChecked(true);
    Click(&window, 1015);
    // The file keeps the millimetres as typed, whatever model and mode make of the position that
    // is sent.
    EXPECT_EQ(IniInt(u"SET", u"BLMLCUT"), QString(c.cut).toInt());
    EXPECT_EQ(Received(1), std::vector<std::string>{c.expected});
}

// After the second 02 come the direction, 01 for reverse, and the position with its low byte
// first. In Standard mode 20 mm is 160 = A0 00 for models 0 and 2, while model 1 sends zero. P76
// mode converts differently: 20 mm gives 0x008E = 142 and 60 mm gives 0x0653 = 1619.
INSTANTIATE_TEST_SUITE_P(Positions, BlackMarkCut,
                         ::testing::Values(CutCase{"Pos58", 0, BlackMarkMode::Standard, "20", false,
                                                   "1D 28 46 04 00 02 00 A0 00 00"},
                                           CutCase{"MireloReverse", 2, BlackMarkMode::Standard,
                                                   "20", true, "1D 28 46 04 00 02 01 A0 00 00"},
                                           CutCase{"Pos76SendsZero", 1, BlackMarkMode::Standard,
                                                   "20", false, "1D 28 46 04 00 02 00 00 00 00"},
                                           CutCase{"Pos76P76Mode", 1, BlackMarkMode::P76, "20",
                                                   false, "1D 28 46 04 00 02 00 8E 00 00"},
                                           CutCase{"PastTheMarkP76Mode", 0, BlackMarkMode::P76,
                                                   "60", false, "1D 28 46 04 00 02 00 53 06 00"}),
                         [](const auto &info) { return std::string(info.param.name); });

// A cut at 40 mm is 320 = 0x0140, so it sends 40 01 and leaves 1 in BlackMarkHighByte. The print
// start of 20 mm is only 160 = 0x00A0, but that 1 is added as its high byte and A0 01 arrives. The
// first window is destroyed before the second opens, so the value has to survive outside both.
TEST_F(BlackMarkWindow, PrintStartAddsTheHighByteThatTheCutLeftAcrossWindows) {
    StartPrinter("127.40.13.1");
    ModelIndex = 0;
    {
        CBlackMark first;
        Type(&first, 1082, "40");
        Click(&first, 1015);
    }
    EXPECT_EQ(BlackMarkHighByte.load(), 1);
    CBlackMark second;
    Click(&second, 1018);
    EXPECT_EQ(IniInt(u"SET", u"BLMPRTCUT"), 20);
    EXPECT_EQ(Received(2), (std::vector<std::string>{"1D 28 46 04 00 02 00 40 01 00",
                                                     "1D 28 46 04 00 01 00 A0 01 00"}));
}

// The default start of 20 mm gives 0x00E3 = 227 here, where the plain factor of 8 would give 160.
TEST_F(BlackMarkWindow, PrintStartInP76ModeCountsFromTwentyMillimetresOn) {
    StartPrinter("127.40.13.2");
    ModelIndex = 1;
    CBlackMark window(nullptr, BlackMarkMode::P76);
    Click(&window, 1018);
    EXPECT_EQ(Received(1), std::vector<std::string>{"1D 28 46 04 00 01 00 E3 00 00"});
}

// Builds the expected hex of a fixed-size text block, padded with zero bytes. The size counts
// bytes, and GBK takes two for a Chinese character. It must not be below the encoded length, since
// resize would then cut the text off.
std::string Gbk(std::u16string_view text, size_t size) {
    std::string bytes = ToCodePage(text, kCodePageGbk);
    bytes.resize(size, '\0');
    return HexOf(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

TEST_F(BlackMarkWindow, TicketTestUsesTheValuesLastReadNotTheEditsAsTyped) {
    StartPrinter("127.40.14.1");
    CBlackMark window;
    Find<QRadioButton>(&window, 1001)->setChecked(true);
    // Only the second text line prints the cut offset, so only there could this 35 appear. The
    // first line prints the print start, which is also 20 mm by default.
    Type(&window, 1082, "35");
    Click(&window, 1083);
    const auto blocks = Received(4);
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[0], "1D 0C");
    EXPECT_EQ(blocks[1], Gbk(u"    从此处位置开始打印,距切撕纸处 20 mm\n", 50));
    // Neither the direction nor the cut offset were read since the window opened.
    EXPECT_EQ(blocks[2], Gbk(u"    切纸位置: 距黑标(进纸方向)处 20 mm\n", 50));
    EXPECT_EQ(blocks[3], "1D 56 30");
}

TEST_F(BlackMarkWindow, FeedToCutTestAfterAReadShowsTheReverseDirection) {
    StartPrinter("127.40.14.2");
    CBlackMark window;
    Find<QRadioButton>(&window, 1001)->setChecked(true);
    // This press reads the direction, so the print that follows names the reverse one. It also
    // sends the cut position, which is why four blocks are awaited and the text starts at
    // blocks[1].
    Click(&window, 1015);
    Click(&window, 1016);
    const auto blocks = Received(4);
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[1], Gbk(u"      走纸到下一个切纸位置处切纸测试\n", 40));
    EXPECT_EQ(blocks[2], Gbk(u"           距黑标(退纸方向)处 20 mm\n", 40));
    EXPECT_EQ(blocks[3], "0A 1D 56 01");
}

TEST_F(BlackMarkWindow, FeedToPrintStartTestPrintsTheOffset) {
    StartPrinter("127.40.14.3");
    WriteIniInt(u"SET", u"BLMPRTCUT", 15);
    CBlackMark window;
    Click(&window, 1017);
    const auto blocks = Received(3);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0], "1D 0C");
    EXPECT_EQ(blocks[1], Gbk(u"          下一个打印在此处！\n", 42));
    EXPECT_EQ(blocks[2], Gbk(u"           距切撕纸处 15 mm\n", 40));
}

TEST_F(BlackMarkWindow, FeedToCutTestRefusesACutOffsetTooLongForItsText) {
    StartPrinter("127.40.14.4");
    // Comes from the file and so never meets the prompt of the edit. The text has to fit a
    // fixed-size block; six digits are too many, and the print is refused before its first block
    // goes out.
    WriteIniInt(u"SET", u"BLMLCUT", 123456);
    CBlackMark window;
    Click(&window, 1016);
    const QStringList shown = MessageBox::takeShownTexts();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("123456 mm is too long")) << shown[0].toStdString();
    ExpectNothingSentBefore();
}

TEST_F(BlackMarkWindow, EnterClosesOnlyWhenEveryEditIsValid) {
    StartPrinter("127.40.14.5");
    CBlackMark window;
    // Needed because isVisible is false for a window that was never shown, and the last visibility
    // check would then pass without Enter having done anything.
    window.show();
    Type(&window, 1019, "2");
    // sendEvent delivers at once and does not take ownership, so one event on the stack can be
    // sent twice.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    EXPECT_EQ(MessageBox::takeShownTexts(),
              QStringList{QString::fromUtf16(u"请输入一个 3 至 30 之间的整数。")});
    EXPECT_TRUE(window.isVisible());

    Type(&window, 1019, "3");
    QApplication::sendEvent(&window, &enter);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
    ExpectNothingSentBefore();
}

TEST_F(BlackMarkWindow, ASettingThatCannotBeStoredIsReportedAndStillSent) {
    StartPrinter("127.40.15.1");
    CBlackMark window;
    // Switched after the window has read its values, so only the write fails. The status line
    // speaks of the sending alone; the failed storing gets its own message box.
    SetSettingsFolder(link_.folder().file("no/such/folder"));
    Click(&window, 1067);
    const QStringList shown = MessageBox::takeShownTexts();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], "The settings file " + QString::fromStdString(SettingsPath()) +
                            " could not be written; the setting was not saved!");
    EXPECT_EQ(Status(), "Set successful!");
    EXPECT_EQ(Received(1), std::vector<std::string>{"1F 1B 1F 81 04 05 06 60 09 00"});
}

}  // namespace
