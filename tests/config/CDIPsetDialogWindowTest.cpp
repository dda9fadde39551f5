/*
 * Tests the P76E switch dialog, which packs its radio buttons into one byte, sends it after 1F 1B
 * 1F BF and keeps it under P76ESW. A new window turns the stored number back into checked buttons,
 * so both directions are covered, as are the captions in two languages. The number is stored as a
 * signed byte: C0 is 192 - 256 = -64.
 */
#include "config/CDIPsetDialog.h"
#include "tests/config/ConfigWindowFixture.h"

#include <QGroupBox>

namespace {

using P76EWindow = ConfigWindowTest;

TEST_F(P76EWindow, Paper58With33CplClearsBit7AndReopensShowingIt) {
    StartPrinter("127.40.21.1");
    {
        // Closed before the second window opens, so that one can know the choice only from the
        // settings file.
        CDIPsetDialog window;
        Click(&window, 1043);
        Click(&window, 1047);
        Click(&window, 1014);
    }
    EXPECT_EQ(IniInt(u"SET", u"P76ESW"), 0x40);
    EXPECT_EQ(Received(1), std::vector<std::string>{"1F 1B 1F BF 40 00"});
    CDIPsetDialog again;
    EXPECT_TRUE(Checked(&again, 1043));
    EXPECT_TRUE(Checked(&again, 1047));
}

// The clicks run in order on top of the opening state. The stored number is the signed form of the
// switch byte in expected.
struct P76ECase {
    const char *name;
    int host;
    std::vector<int> clicks;
    const char *expected;
    int stored;
};

class P76EBits : public ConfigWindowTest, public ::testing::WithParamInterface<P76ECase> {};

TEST_P(P76EBits, PackTheSwitchByte) {
    StartPrinter("127.40.22." + std::to_string(GetParam().host));
    CDIPsetDialog window;
    for (int id : GetParam().clicks) {
        Click(&window, id);
    }
    Click(&window, 1014);
    EXPECT_EQ(IniInt(u"SET", u"P76ESW"), GetParam().stored);
    EXPECT_EQ(Received(1), std::vector<std::string>{GetParam().expected});
}

// Bit 6 is set for 58 mm paper. Bit 7 stands for 30 characters on 58 mm and for 40 on 80 mm, so 40
// characters chosen with 58 mm paper leave it clear. LowSwitches adds 1 + 2 + 4 + 8 = 0F.
INSTANTIATE_TEST_SUITE_P(
    Switches, P76EBits,
    ::testing::Values(
        P76ECase{"DoubleByteOnIsZero", 1, {1040}, "1F 1B 1F BF 00 00", 0},
        P76ECase{"DoubleByteOffSetsBit4", 2, {1041}, "1F 1B 1F BF 10 00", 16},
        P76ECase{"Paper58With40CplLeavesBit7Clear", 3, {1043, 1044}, "1F 1B 1F BF 40 00", 64},
        P76ECase{"Paper58With30Cpl", 4, {1043, 1046}, "1F 1B 1F BF C0 00", -64},
        P76ECase{"Paper80With40Cpl", 5, {1044}, "1F 1B 1F BF 80 00", -128},
        P76ECase{"LowSwitches", 6, {1001, 1003, 1005, 1039}, "1F 1B 1F BF 0F 00", 15}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(P76EWindow, MissingKeyChecksEveryFirstButtonAnd42Cpl) {
    CDIPsetDialog window;
    for (int id : {1000, 1002, 1004, 1006, 1040, 1042, 1045}) {
        EXPECT_TRUE(Checked(&window, id)) << id;
    }
}

TEST_F(P76EWindow, StoredByteC0Shows30CplOn58mmPaper) {
    WriteIniInt(u"SET", u"P76ESW", -64);
    CDIPsetDialog window;
    EXPECT_TRUE(Checked(&window, 1043));
    EXPECT_TRUE(Checked(&window, 1046));
}

TEST_F(P76EWindow, CaptionsFollowTheLanguage) {
    {
        CDIPsetDialog english;
        EXPECT_EQ(english.windowTitle(), "P76E DIP Settings");
        EXPECT_EQ(Find<QGroupBox>(&english, 1167)->title(), "Set BlackMark");
        EXPECT_EQ(Find<QGroupBox>(&english, 1173)->title(), "characters per line");
        EXPECT_EQ(Caption(&english, 1014), "Set");
    }
    // Set before the window is built, which is when the captions are chosen.
    IsChinese = true;
    CDIPsetDialog chinese;
    EXPECT_EQ(Find<QGroupBox>(&chinese, 1167)->title(), QString::fromUtf16(u"黑标模式"));
    EXPECT_EQ(Find<QGroupBox>(&chinese, 1172)->title(), QString::fromUtf16(u"纸宽58MM选择"));
    EXPECT_EQ(Caption(&chinese, 1014), QString::fromUtf16(u"设置"));
}

}  // namespace
