/*
 * Tests the P58 switch dialog, which packs its buttons into one byte, sends it and restores them
 * from P58SW, a signed number: A0 is 160 - 256 = -96.
 */
#include "config/CP58DipSetting.h"
#include "tests/config/ConfigWindowFixture.h"

namespace {

using P58Window = ConfigWindowTest;

TEST_F(P58Window, DarkAndDrawerAreA0StoredAsMinus96) {
    StartPrinter("127.40.23.1");
    CP58DipSetting window;
    EXPECT_EQ(window.windowTitle(), "P58 DIP Settings");
    Click(&window, 1005);
    Click(&window, 1041);
    Click(&window, 1014);
    EXPECT_EQ(IniInt(u"SET", u"P58SW"), -96);
    EXPECT_EQ(Received(1), std::vector<std::string>{"1F 1B 1F BF A0 00"});
}

// The five switches make up 80 + 40 + 20 + 04 + 01 = E5; the bits 10, 08 and 02 stay clear.
TEST_F(P58Window, EverySwitchOnIsE5) {
    StartPrinter("127.40.23.2");
    CP58DipSetting window;
    for (int id : {1001, 1003, 1005, 1039, 1041}) {
        Click(&window, id);
    }
    Click(&window, 1014);
    EXPECT_EQ(Received(1), std::vector<std::string>{"1F 1B 1F BF E5 00"});
}

TEST_F(P58Window, OpensWithTheStoredSwitches) {
    WriteIniInt(u"SET", u"P58SW", -96);
    CP58DipSetting window;
    EXPECT_TRUE(Checked(&window, 1000));
    EXPECT_TRUE(Checked(&window, 1002));
    EXPECT_TRUE(Checked(&window, 1005));
    EXPECT_TRUE(Checked(&window, 1006));
    EXPECT_TRUE(Checked(&window, 1041));
}

}  // namespace
