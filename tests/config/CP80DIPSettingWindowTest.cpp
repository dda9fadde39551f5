/*
 * Tests the P80 switch dialog, which packs its radio buttons into the lower bits of a byte and the
 * speed into the top two, then sends it and stores it under P80SW as a signed number. The buttons
 * come back from that number on opening, but the speed does not. Storing and sending happen on
 * button 1014, while Enter just closes the window.
 */
#include "config/CP80DIPSetting.h"
#include "tests/config/ConfigWindowFixture.h"

#include <QKeyEvent>

namespace {

using P80Window = ConfigWindowTest;

TEST_F(P80Window, FirstButtonsAnd19200SendZeroAndStoreIt) {
    StartPrinter("127.40.20.1");
    CP80DIPSetting window;
    EXPECT_EQ(window.windowTitle(), "Quvra Printer Tools");
    for (int id : {1000, 1002, 1004, 1006, 1040, 1042}) {
        EXPECT_TRUE(Checked(&window, id)) << id;
    }
    Select(&window, 1020, 1);
    Click(&window, 1014);
    EXPECT_EQ(IniInt(u"SET", u"P80SW"), 0);
    EXPECT_EQ(Received(1), std::vector<std::string>{"1F 1B 1F BF 00 00"});
}

// Button 1001 adds 01, 1003 adds 02 and 38400 adds C0. The sum C3 is 195, stored as 195 - 256 =
// -61.
TEST_F(P80Window, NoCutterBeepAnd38400AreC3StoredAsMinus61) {
    StartPrinter("127.40.20.2");
    CP80DIPSetting window;
    Click(&window, 1001);
    Click(&window, 1003);
    Select(&window, 1020, 2);
    Click(&window, 1014);
    EXPECT_EQ(IniInt(u"SET", u"P80SW"), -61);
    EXPECT_EQ(Received(1), std::vector<std::string>{"1F 1B 1F BF C3 00"});
}

TEST_F(P80Window, StoredBitsCheckTheSecondButtons) {
    WriteIniInt(u"SET", u"P80SW", 0x10 | 0x08 | 0x20);
    CP80DIPSetting window;
    EXPECT_TRUE(Checked(&window, 1041));
    EXPECT_TRUE(Checked(&window, 1039));
    EXPECT_TRUE(Checked(&window, 1043));
    EXPECT_TRUE(Checked(&window, 1000));
}

// The stored speed bits 40 are dropped and 115200 puts 80 in their place, while bit 0 is kept. So
// 41 becomes 81 = 129, stored as 129 - 256 = -127.
TEST_F(P80Window, SpeedOpensAt115200WhateverWasStored) {
    StartPrinter("127.40.20.3");
    WriteIniInt(u"SET", u"P80SW", 0x40 | 0x01);  // 9600 and no cutter
    CP80DIPSetting window;
    EXPECT_EQ(Find<QComboBox>(&window, 1020)->currentText(), "115200");
    Click(&window, 1014);
    EXPECT_EQ(IniInt(u"SET", u"P80SW"), -127);
    EXPECT_EQ(Received(1), std::vector<std::string>{"1F 1B 1F BF 81 00"});
}

TEST_F(P80Window, ShowsTheProgramIconAndTheBannerBelowTheSwitches) {
    CP80DIPSetting window;
    EXPECT_TRUE(HasProgramIcon(&window));
    EXPECT_TRUE(ShowsWindowBanner(&window));
}

// isVisibleTo tells whether a control would appear once the window is shown and counts hidden
// parents in between, so the window need not be shown.
TEST_F(P80Window, ChineseModeIsHiddenAndTheDrawerButtonsShowWithoutTheirBox) {
    CP80DIPSetting window;
    EXPECT_FALSE(Find(&window, 1006)->isVisibleTo(&window));
    EXPECT_FALSE(Find(&window, 1039)->isVisibleTo(&window));
    EXPECT_TRUE(Find(&window, 1042)->isVisibleTo(&window));
    EXPECT_TRUE(Find(&window, 1043)->isVisibleTo(&window));
    EXPECT_TRUE(Find(&window, 1000)->isVisibleTo(&window));
}

TEST_F(P80Window, EnterClosesWithoutSending) {
    StartPrinter("127.40.20.4");
    CP80DIPSetting window;
    window.show();
    // Changes a switch first, so that the missing key proves Enter dropped the change.
    Click(&window, 1001);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(IniInt(u"SET", u"P80SW"), kMissing);
    ExpectNothingSentBefore();
}

}  // namespace
