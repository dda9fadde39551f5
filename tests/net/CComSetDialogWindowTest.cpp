/*
 * Operates the communication settings dialog through its numbered controls and checks what ends up
 * in the program's link settings. A test first puts the link into the state it needs with
 * ChangeLinkSettings, because the dialog reads its values while it is constructed. It then clicks
 * and compares a LinkState copy taken afterwards. The last two tests also send bytes beforehand,
 * over the network and over a pseudo-terminal, to show that constructing the dialog closes the
 * port that is open.
 */
#include "net/CComSetDialog.h"
#include "net/IpAddressField.h"
#include "tests/config/ConfigWindowFixture.h"
#include "tests/support/PtySerialPort.h"

#include <QCheckBox>
#include <QLabel>

namespace {

class ComSetWindow : public ConfigWindowTest {
  protected:
    // Returns a copy, so a state already taken stays as it was while later clicks change the link.
    static LinkState Snapshot() { return LinkSettings(); }
    static IpAddressField *MonitorField(QWidget *window) {
        // The control number, written as text, is the object name; findChild gives null if no
        // child has it.
        return window->findChild<IpAddressField *>("1034");
    }
};

// The first octet sits in the top byte: 7F 28 28 0A is 127, 40, 40, 10.
constexpr uint32_t kPrinterIp = 0x7F28280A;  // 127.40.40.10
constexpr uint32_t kMonitorIp = 0x7F282814;  // 127.40.40.20

TEST_F(ComSetWindow, OpensWithTheCurrentValuesLockedAndInEnglish) {
    CComSetDialog window;
    EXPECT_EQ(window.windowTitle(), "Com Settings");
    EXPECT_EQ(Find<QComboBox>(&window, 1010)->currentText(), "8");
    EXPECT_EQ(Find<QComboBox>(&window, 1011)->currentText(), "None");
    EXPECT_EQ(Find<QComboBox>(&window, 1012)->currentText(), "1");
    EXPECT_EQ(Find<QComboBox>(&window, 1007)->currentText(), "1s");
    // One entry per second from 1s to 30s, so an entry's index is its seconds minus one.
    EXPECT_EQ(Find<QComboBox>(&window, 1007)->count(), 30);
    EXPECT_TRUE(Checked(&window, 1051));
    // The three framing lists are disabled as long as the lock box 1051 is checked.
    for (int id : {1010, 1011, 1012}) {
        EXPECT_FALSE(Find(&window, id)->isEnabled()) << id;
    }
    EXPECT_TRUE(Checked(&window, 1024));
    // With the default box 1024 checked, the monitor address cannot be typed.
    EXPECT_FALSE(MonitorField(&window)->isEnabled());
    EXPECT_EQ(Caption(&window, 1024), "Default IP:");
    EXPECT_EQ(Caption(&window, 1), "OK");
    EXPECT_EQ(Caption(&window, 2), "Cancel");
    EXPECT_EQ(Find<QLabel>(&window, 1136)->text(), "TimeOut:");
}

TEST_F(ComSetWindow, ChineseTextsWhenChineseIsChosen) {
    // Must be set before the dialog is constructed, which is when it takes its texts.
    IsChinese = true;
    CComSetDialog window;
    EXPECT_EQ(Caption(&window, 1024), QString::fromUtf16(u"默认IP:"));
    EXPECT_EQ(Caption(&window, 1), QString::fromUtf16(u"确定"));
    EXPECT_EQ(
        Find<QLabel>(&window, 1137)->text(),
        QString::fromUtf16(u"当确认打印机已正确连接却连接失败时,可尝试加大超时,程序默认超时1s"));
}

TEST_F(ComSetWindow, LockEnablesAndDisablesTheSerialLists) {
    CComSetDialog window;
    // The dialog opens locked, so the first click unlocks the lists and the second locks them
    // again.
    Click(&window, 1051);
    for (int id : {1010, 1011, 1012}) {
        EXPECT_TRUE(Find(&window, id)->isEnabled()) << id;
    }
    Click(&window, 1051);
    EXPECT_FALSE(Find(&window, 1010)->isEnabled());
}

TEST_F(ComSetWindow, OkWithoutChangesKeepsEveryValue) {
    // Each value differs from the one a fresh dialog shows, so an OK that wrote defaults back
    // would be noticed.
    ChangeLinkSettings([](LinkState &link) {
        link.dataBits = 7;
        link.parity = Parity::Mark;
        link.stopBits = StopBits::OneAndHalf;
        link.connectTimeout = Timeout{12, 0};
        link.defaultMonitorIp = false;
        link.monitorIp = kMonitorIp;
    });
    CComSetDialog window;
    EXPECT_EQ(Find<QComboBox>(&window, 1012)->currentText(), "1.5");
    EXPECT_TRUE(MonitorField(&window)->isEnabled());
    Click(&window, 1);
    const LinkState after = Snapshot();
    EXPECT_EQ(after.dataBits, 7);
    EXPECT_EQ(after.parity, Parity::Mark);
    EXPECT_EQ(after.stopBits, StopBits::OneAndHalf);
    EXPECT_EQ(after.connectTimeout.seconds, 12);
    EXPECT_FALSE(after.defaultMonitorIp);
    EXPECT_EQ(after.monitorIp, kMonitorIp);
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

TEST_F(ComSetWindow, DefaultThenCancelKeepsTheFlagButNotTheAddress) {
    ChangeLinkSettings([](LinkState &link) {
        link.defaultMonitorIp = false;
        link.monitorIp = kMonitorIp;
        link.panelPrinterIp = kPrinterIp;
    });
    CComSetDialog window;
    Click(&window, 1024);
    EXPECT_EQ(MonitorField(&window)->address(), kPrinterIp);
    EXPECT_FALSE(MonitorField(&window)->isEnabled());
    Click(&window, 2);
    const LinkState after = Snapshot();
    EXPECT_TRUE(after.defaultMonitorIp);
    EXPECT_EQ(after.monitorIp, kMonitorIp);
    EXPECT_EQ(window.result(), QDialog::Rejected);
}

TEST_F(ComSetWindow, DefaultThenOkTakesThePrinterIpRememberedAtOpening) {
    ChangeLinkSettings([](LinkState &link) {
        link.defaultMonitorIp = false;
        link.monitorIp = kMonitorIp;
        link.panelPrinterIp = kPrinterIp;
    });
    CComSetDialog window;
    ChangeLinkSettings([](LinkState &link) { link.panelPrinterIp = 0x7F282899; });
    Click(&window, 1024);
    Click(&window, 1);
    EXPECT_EQ(Snapshot().monitorIp, kPrinterIp);
}

TEST_F(ComSetWindow, ClearingDefaultLetsATypedMonitorAddressThrough) {
    CComSetDialog window;
    // The box starts checked, so this click clears it, and the link has the new flag before OK is
    // pressed.
    Click(&window, 1024);
    EXPECT_FALSE(Snapshot().defaultMonitorIp);
    EXPECT_TRUE(MonitorField(&window)->isEnabled());
    MonitorField(&window)->setText("127.40.40.30");
    Click(&window, 1);
    // The last byte 1E is 30. The suffix makes the literal unsigned like the field it is compared
    // with.
    EXPECT_EQ(Snapshot().monitorIp, 0x7F28281Eu);
}

TEST_F(ComSetWindow, ThirtySecondsBecomeTheConnectionTimeout) {
    CComSetDialog window;
    // Index 29 is the thirtieth entry, 30s.
    Select(&window, 1007, 29);
    Click(&window, 1);
    EXPECT_EQ(Snapshot().connectTimeout.seconds, 30);
    EXPECT_EQ(Snapshot().connectTimeout.microseconds, 0);
}

TEST_F(ComSetWindow, OpeningClosesThePrinterSocketSoTheNextSendConnectsAnew) {
    StartPrinter("127.40.41.1");
    const uint8_t first[] = {0x01};
    // Sending one byte is what opens the connection that the dialog must then close.
    ASSERT_TRUE(SendToPrinter(first, 1));
    EXPECT_TRUE(PortIsOpen(PortKind::NET));
    CComSetDialog window;
    EXPECT_FALSE(PortIsOpen(PortKind::NET));
    // The printer sees its connection end as soon as the window opens.
    EXPECT_TRUE(printer_->waitForAllEnded());
    // Still one connection: opening the dialog closes the socket but does not connect again.
    EXPECT_EQ(printer_->connectionCount(), 1u);
}

TEST_F(ComSetWindow, TheNextSerialOpeningTakesTheNewFraming) {
    PtySerialPort port(u"COM3");
    ChangeLinkSettings([](LinkState &link) {
        link.portKind = PortKind::COM;
        link.comName = u"COM3";
    });
    const uint8_t first[] = {0x41};
    ASSERT_TRUE(SendToPrinter(first, 1)) << Status().toStdString();
    ASSERT_TRUE(port.waitForBytes(1));
    EXPECT_EQ(port.line().dataBits, 8);
    EXPECT_EQ(port.line().parity, 'N');
    EXPECT_EQ(port.line().stopBits, 1);

    CComSetDialog window;
    EXPECT_FALSE(PortIsOpen(PortKind::COM));
    // Unlocks the lists before the selections. Counting from zero, index 3 gives 7 data bits,
    // index 2 even parity and index 2 two stop bits, as the link shows at the end.
    Click(&window, 1051);
    Select(&window, 1010, 3);
    Select(&window, 1011, 2);
    Select(&window, 1012, 2);
    Click(&window, 1);

    const uint8_t second[] = {0x42, 0x43};
    ASSERT_TRUE(SendToPrinter(second, 2)) << Status().toStdString();
    // The count runs from the start of the port: one byte from the first send and two from the
    // second.
    ASSERT_TRUE(port.waitForBytes(3));
    EXPECT_EQ(port.bytes(), "ABC");
    // A pseudo-terminal always keeps eight data bits without parity, whatever it is told;
    // the stop bits show the new opening, and the link holds the rest of the framing.
    EXPECT_EQ(port.line().stopBits, 2);
    const LinkState after = Snapshot();
    EXPECT_EQ(after.dataBits, 7);
    EXPECT_EQ(after.parity, Parity::Even);
    EXPECT_EQ(after.stopBits, StopBits::Two);
}

}  // namespace
