// Port and model selection against a pseudo-terminal serial port, a FIFO parallel port and
// stand-in USB printers.
#include "tests/app/MainWindowFixture.h"

#include "controls/MessageBox.h"
#include "link/Link.h"
#include "link/ProgramState.h"
#include "link/Settings.h"
#include "link/StatusText.h"
#include "platform/UsbPrinters.h"
#include "tests/support/PtySerialPort.h"

#include <QAbstractItemView>
#include <QRadioButton>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {
using Clock = std::chrono::steady_clock;

// Adds a serial port to the main window fixture. Tests that need other ports write their own
// settings or add USB printers before they open the window.
class PortSelectionTest : public MainWindowTest {
  protected:
    // The window starts on COM7, a pseudo-terminal.
    void OpenOnSerialPort() {
        // The pseudo-terminal and the settings come first, because the window reads the port name
        // as it opens. The content AB makes a print exactly two bytes long.
        serial_ = std::make_unique<PtySerialPort>(u"COM7");
        WriteSettings("Printer Set", "Port Select", "1");
        WriteSettings("Port Name", "Com Name", "COM7");
        Open();
        SetContent("AB");
    }

    std::unique_ptr<PtySerialPort> serial_;
};

// The window does not open the port itself; the first print does. From then on the port stays open
// until five seconds have passed without a print.
TEST_F(PortSelectionTest, PrintOpensTheSerialPortAndClosesItFiveSecondsAfterTheLastPrint) {
    OpenOnSerialPort();
    Click(1031);
    ASSERT_TRUE(serial_->waitForBytes(2));
    EXPECT_TRUE(PortIsOpen(PortKind::COM));
    EXPECT_EQ(StatusLine().left(5), "COM7 ");

    // A second print some time later starts the five seconds again.
    const auto first = Clock::now();
    // The result is ignored, as this is a plain delay well inside the five seconds. It has to be
    // long enough to tell a restarted timer from one that kept running.
    WaitUntil([&] { return Clock::now() - first > std::chrono::milliseconds(1500); });
    ASSERT_TRUE(PortIsOpen(PortKind::COM));
    // Taken before the click: the five seconds start inside it, once the bytes are sent.
    const auto second = Clock::now();
    Click(1031);
    ASSERT_TRUE(serial_->waitForBytes(4));
    ASSERT_TRUE(WaitUntil([&] { return !PortIsOpen(PortKind::COM); }));
    // Had the second print not started the time again, the port would close about 3.5 seconds
    // after it. The limit lets the timer be 50 ms early.
    EXPECT_GE(Clock::now() - second, std::chrono::milliseconds(4950));
    EXPECT_EQ(serial_->bytes(), "ABAB");
}

TEST_F(PortSelectionTest, SpeedAndFlowChangesReachTheOpenPort) {
    OpenOnSerialPort();
    Click(1031);
    ASSERT_TRUE(serial_->waitForBytes(2));
    EXPECT_EQ(serial_->line().speed, 9600u);
    EXPECT_TRUE(serial_->line().hardwareFlow);  // the list starts on "RTS"

    // Entry 7 of the speed list is 115200. The status line and the open device must both follow at
    // once, without another print.
    Choose(1009, 7);
    EXPECT_EQ(serial_->line().speed, 115200u);
    EXPECT_EQ(StatusLine(), "BaudRate=115200");
    // Entry 1 switches to XON/XOFF in both directions. Setting the flow must not disturb the speed
    // chosen before, nor the 8 data bits.
    Choose(1021, 1);
    PtySerialPort::Line line = serial_->line();
    EXPECT_TRUE(line.xonXoffOut);
    EXPECT_TRUE(line.xonXoffIn);
    EXPECT_EQ(line.xon, 0x11);
    EXPECT_EQ(line.xoff, 0x13);
    EXPECT_EQ(line.speed, 115200u);
    EXPECT_EQ(line.dataBits, 8);
    Choose(1021, 2);
    EXPECT_FALSE(serial_->line().xonXoffOut);
    // Changing the flow writes nothing to the status line, so the text of the speed change is
    // still there.
    EXPECT_EQ(StatusLine(), "BaudRate=115200");
}

TEST_F(PortSelectionTest, FlowListDecidesTheFlowOfTheNextOpening) {
    OpenOnSerialPort();
    // Chosen while the port is closed: the value has to be kept in the link settings and applied
    // when the print opens the port.
    Choose(1021, 0);
    Click(1031);
    ASSERT_TRUE(serial_->waitForBytes(2));
    EXPECT_FALSE(serial_->line().hardwareFlow);
    EXPECT_FALSE(LinkSettings().flowControl);
}

TEST_F(PortSelectionTest, SpeedChangeWithThePortClosedOnlyChangesTheLink) {
    OpenOnSerialPort();
    // With no open port to change, the choice goes into the link settings for the next opening and
    // must not open the port by itself.
    Choose(1009, 8);
    EXPECT_EQ(StatusLine(), "BaudRate=128000");
    EXPECT_EQ(LinkSettings().baudRate, 128000u);
    EXPECT_FALSE(PortIsOpen(PortKind::COM));
}

TEST_F(PortSelectionTest, ChoosingUsbClosesTheSerialPortAndSaysUsb) {
    OpenOnSerialPort();
    Click(1031);
    ASSERT_TRUE(serial_->waitForBytes(2));
    // The shared status text and the line shown in the window are separate: choosing USB changes
    // the line but must leave the shared text as it was.
    const QString before = QString::fromStdU16String(StatusText());
    Click(1002);
    EXPECT_FALSE(PortIsOpen(PortKind::COM));
    EXPECT_EQ(StatusLine(), "USB:");
    EXPECT_EQ(QString::fromStdU16String(StatusText()), before);
    EXPECT_FALSE(Find<QComboBox>(1008)->isEnabled());
    EXPECT_FALSE(Find<QComboBox>(1009)->isEnabled());
    EXPECT_EQ(LinkSettings().portKind, PortKind::USB);
}

TEST_F(PortSelectionTest, PickingASerialPortClosesTheOpenOneAndNamesTheNew) {
    OpenOnSerialPort();
    Click(1031);
    ASSERT_TRUE(serial_->waitForBytes(2));
    // Picking a name closes the old port without opening the new one; COM8 would be opened by a
    // print.
    ChooseSerialPort("COM8");
    EXPECT_FALSE(PortIsOpen(PortKind::COM));
    EXPECT_EQ(StatusLine(), "Serial Port: COM8");
    EXPECT_EQ(LinkSettings().comName, u"COM8");
}

// The serial list shows the device behind each name; an entry follows its device as it
// comes and goes, and the chosen name stays chosen.
TEST_F(PortSelectionTest, SerialListShowsMappedDevicesAndFollowsThemComingAndGoing) {
    PtySerialPort pty(u"COM12");
    const std::string standIn = link_.folder().file("ttyStandIn");
    // Maps COM40 to a path where no file exists yet, so the entry starts out absent while COM12 is
    // present.
    WriteSettings("Ports", "COM40", standIn);
    Open();
    auto *list = Find<SerialPortList>(1008);
    // Looks the row up by name at each call, because entries move when a device comes or goes and
    // an index kept from before would point to another port.
    auto entry = [&](const char *name) { return list->findData(name, SerialPortList::kNameRole); };
    auto present = [&](const char *name) {
        return list->itemData(entry(name), SerialPortList::kPresentRole).toBool();
    };
    ASSERT_GE(entry("COM12"), 0);
    EXPECT_EQ(list->itemText(entry("COM12")).toStdString(), "COM12 — " + pty.devicePath());
    EXPECT_TRUE(present("COM12"));
    EXPECT_EQ(list->itemText(entry("COM40")).toStdString(), "COM40 — " + standIn);
    EXPECT_FALSE(present("COM40"));
    // The list holds all its names whether or not a device is behind them, so absent ports can be
    // chosen too.
    EXPECT_EQ(list->count(), 255);

    Click(1001);
    ChooseSerialPort("COM40");
    EXPECT_EQ(StatusLine(), "Serial Port: COM40");
    // An empty file at the mapped path is enough for the entry to count as present.
    std::ofstream(standIn) << "";
    ASSERT_TRUE(WaitUntil([&] { return present("COM40"); }));
    // Among the present ones now, in number order.
    EXPECT_GT(entry("COM40"), entry("COM12"));
    // No absent port may stand before COM40, which shows that the present ones come first.
    for (int index = 0; index < entry("COM40"); ++index) {
        EXPECT_TRUE(list->itemData(index, SerialPortList::kPresentRole).toBool()) << index;
    }
    // The row of COM40 has changed, so the choice must be held by name and not by index.
    EXPECT_EQ(list->currentName(), "COM40");
    std::filesystem::remove(standIn);
    ASSERT_TRUE(WaitUntil([&] { return !present("COM40"); }));
    EXPECT_EQ(list->currentName(), "COM40");
    EXPECT_EQ(LinkSettings().comName, u"COM40");
}

// The list that drops down is as wide as its entries.
TEST_F(PortSelectionTest, TheDroppedListIsAsWideAsItsEntries) {
    Open();
    auto *list = Find<SerialPortList>(1008);
    // The width is checked with the list dropped down, since it is the opened list that has to fit
    // its entries.
    list->showPopup();
    EXPECT_GT(list->view()->minimumWidth(), 0);
    EXPECT_EQ(list->view()->minimumWidth(), list->view()->sizeHintForColumn(0));
    list->hidePopup();
}

// A loaded name the list does not hold (a device path) chooses no entry, and the list
// filling itself anew does not choose one for it.
TEST_F(PortSelectionTest, UnlistedNameStaysUnchosenWhenTheListFillsAnew) {
    const std::string standIn = link_.folder().file("ttyStandIn");
    WriteSettings("Ports", "COM40", standIn);
    WriteSettings("Port Name", "Com Name", "/dev/ttyUSB0");
    Open();
    auto *list = Find<SerialPortList>(1008);
    EXPECT_EQ(list->currentIndex(), -1);
    // Makes COM40 present, which causes the list to fill itself anew; the wait below ends when
    // that has happened.
    std::ofstream(standIn) << "";
    ASSERT_TRUE(WaitUntil([&] {
        return list
            ->itemData(list->findData("COM40", SerialPortList::kNameRole),
                       SerialPortList::kPresentRole)
            .toBool();
    }));
    EXPECT_EQ(list->currentIndex(), -1);
    CloseWindow();
    // Closing the window saves the port name. A name the list cannot show must be written back
    // unchanged, not replaced by an entry of the list or by nothing.
    EXPECT_EQ(ReadIniTextFrom(SettingsFile(), u"Port Name", u"Com Name", u""), u"/dev/ttyUSB0");
}

TEST_F(PortSelectionTest, ComRadioTakesTheListedNameAndEnablesTheSerialLists) {
    Open();
    Click(1001);
    EXPECT_EQ(StatusLine(), "COM:");
    EXPECT_TRUE(Find<QComboBox>(1008)->isEnabled());
    EXPECT_TRUE(Find<QComboBox>(1021)->isEnabled());
    EXPECT_FALSE(Find<QComboBox>(1007)->isEnabled());
    EXPECT_EQ(LinkSettings().portKind, PortKind::COM);
    // No name was set beforehand, so the radio button takes the entry the list stands on, COM1.
    EXPECT_EQ(LinkSettings().comName, u"COM1");
}

TEST_F(PortSelectionTest, PickingAParallelPortOpensItAtOnce) {
    FifoParallelPort parallel(link_.folder().path(), u"LPT2");
    // Leads LPT3 to a path that does not exist, so entry 2 of the list is certain to fail while
    // entry 1, LPT2, has a FIFO behind it.
    WriteSettings("Ports", "LPT3", link_.folder().file("no-such-port"));
    Open();
    Choose(1007, 1);
    EXPECT_EQ(StatusLine(), "Open LPT2 Successfully！");
    EXPECT_TRUE(PortIsOpen(PortKind::LPT));
    Choose(1007, 2);
    EXPECT_EQ(StatusLine().toStdString(),
              "LPT3 is invalid,Please re-select the parallel port! (" +
                  link_.folder().file("no-such-port") +
                  ": no such device — plug it in and switch it on, or map the port to its device "
                  "in section [Ports] of Printer.ini)");
    // The failed choice has still closed LPT2, and the link keeps the name LPT3 although it could
    // not be opened.
    EXPECT_FALSE(PortIsOpen(PortKind::LPT));
    EXPECT_EQ(LinkSettings().lptName, u"LPT3");
}

// Four buttons share three indexes: 1004 gives 0, 1005 gives 1, and both 1029 and 1006 give 2.
TEST_F(PortSelectionTest, ModelButtonsSetTheModelIndexAndQuvraCountsAsMirelo) {
    Open();
    Click(1004);
    EXPECT_EQ(ModelIndex.load(), 0);
    Click(1005);
    EXPECT_EQ(ModelIndex.load(), 1);
    Click(1029);
    EXPECT_EQ(ModelIndex.load(), 2);
    Click(1006);
    EXPECT_EQ(ModelIndex.load(), 2);
}

TEST_F(PortSelectionTest, UsbPrinterPresentAtStartIsOpenedSilentlyAfterTheFirstPaint) {
    // Added before the window opens, so this printer is found by the start itself and not by an
    // arrival notice.
    usb_.add("lp0");
    Open();
    // The window is made and shown without waiting for the printer.
    EXPECT_FALSE(PortIsOpen(PortKind::USB));
    FinishStart();
    EXPECT_TRUE(PortIsOpen(PortKind::USB));
    // Still the text the window starts with: opening a printer that was already there is not
    // announced, unlike an arrival.
    EXPECT_EQ(StatusLine(), "Status Bar: Real-time display of print status!");
}

TEST_F(PortSelectionTest, UsbArrivalOpensThePrinterAndRemovalClosesIt) {
    Open();
    FinishStart();
    // An arriving printer is opened in any case; choosing USB makes the print further down go to
    // it.
    Click(1002);
    usb_.add("lp0");
    ASSERT_TRUE(
        WaitUntil([&] { return StatusLine() == "Detection to a USB printer, open the success!"; }));
    EXPECT_TRUE(PortIsOpen(PortKind::USB));
    Click(1031);
    ASSERT_TRUE(WaitUntil([&] {
        // The accented letters are expected as single bytes, not as UTF-8. In conhe\x87\x61 the
        // letter a is written as an escape, because a plain a would be read as one more hex digit
        // of \x87.
        return usb_.contents("lp0") ==
               "Quvra Inform\xA0tica, sua melhor op\x87\x84o em\r\n\r\nImpressoras T\x82rmicas do "
               "mercado!\r\n\r\nVisite nosso site e conhe\x87\x61 a linha\r\n\r\ncompleta de "
               "produtos Quvra.\r\n";
    }));

    usb_.remove("lp0");
    ASSERT_TRUE(
        WaitUntil([&] { return StatusLine() == "USB printer is remove from the computer!"; }));
    EXPECT_FALSE(PortIsOpen(PortKind::USB));
}

// A printer arrives while [Ports] pins another that is not there: the arrival text says
// which device could not be opened, and why.
TEST_F(PortSelectionTest, UsbArrivalThatCannotOpenThePinnedPrinterSaysWhy) {
    const std::string pinned = usb_.folder() + "/lp1";
    WriteSettings("Ports", "USB", pinned);
    Open();
    FinishStart();
    // The arrival of lp0 starts an attempt to open the pinned lp1, which is not there. Falling
    // back to lp0 would be wrong: the pin decides.
    usb_.add("lp0");
    const QString expected = QString::fromStdString(
        "Failed to open USB printer and re-plug the USB or power! (" + pinned +
        ": no such device — plug it in and switch it on, or map the port to its device in "
        "section [Ports] of Printer.ini)");
    ASSERT_TRUE(WaitUntil([&] { return StatusLine() == expected; })) << StatusLine().toStdString();
    EXPECT_FALSE(PortIsOpen(PortKind::USB));
    // Once the pinned device arrives, the next notice opens it without any change of the settings.
    usb_.add("lp1");
    ASSERT_TRUE(
        WaitUntil([&] { return StatusLine() == "Detection to a USB printer, open the success!"; }));
    Click(1002);
    SetContent("pin");
    Click(1031);
    ASSERT_TRUE(WaitUntil([&] { return usb_.contents("lp1") == "pin"; }));
    // Shows that the print went to the pinned printer alone, although lp0 was connected first.
    EXPECT_EQ(usb_.contents("lp0"), "");
}

TEST_F(PortSelectionTest, UsbRemovalWithTheHandleClosedStillSaysSo) {
    // The printer is there when the window starts but is not opened, so its removal has no handle
    // to close. The notice must not depend on one.
    usb_.addInactive("lp1");
    Open();
    FinishStart();
    EXPECT_FALSE(PortIsOpen(PortKind::USB));
    usb_.remove("lp1");
    ASSERT_TRUE(
        WaitUntil([&] { return StatusLine() == "USB printer is remove from the computer!"; }));
}
}  // namespace

namespace {
TEST_F(PortSelectionTest, UsbNoticesThatCannotBeSetUpAreReportedAndTheWindowGoesOn) {
    // Set before the window opens, because the notices are set up during the start. With the
    // folder missing, that setup fails.
    setenv(kUsbDeviceDirVariable, link_.folder().file("no-such-folder").c_str(), 1);
    Open();
    FinishStart();
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{"注册USB类不成功"});
    // The failure is told in one box; the status line keeps its starting text and the window stays
    // usable.
    EXPECT_EQ(StatusLine(), "Status Bar: Real-time display of print status!");
    EXPECT_TRUE(window().isVisible());
}
}  // namespace
