// Start-up, the settings it reads and writes, the clock, the About box, the ways the
// window ends, and the openers left to the other windows.
#include "tests/app/MainWindowFixture.h"

#include "app/CAboutDlg.h"
#include "app/core/MainTexts.h"
#include "controls/CXPButton.h"
#include "controls/MessageBox.h"
#include "link/Link.h"
#include "link/ProgramState.h"
#include "link/Settings.h"
#include "link/StatusText.h"
#include "platform/Clock.h"
#include "platform/ProcessLaunch.h"
#include "tests/support/LoopbackPrinter.h"

#include <QApplication>
#include <QLabel>
#include <QFontMetrics>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest/QTest>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {
class MainStartTest : public MainWindowTest {};

// Returns the titles in the order of the bar, so that callers can compare the whole menu, or its
// first entry, with the expected language.
QStringList MenuTitles(CKORVEXDlg &window) {
    QStringList titles;
    auto *bar = window.findChild<QMenuBar *>();
    for (QAction *menu : bar->actions()) {
        // As shown: the mnemonic's marker is not part of the text.
        titles << QString(menu->text()).remove(QLatin1Char('&'));
    }
    return titles;
}

TEST_F(MainStartTest, FirstStartWithoutSettingsShowsTheDefaults) {
    // The values below are defaults only as long as there is no Printer.ini to read.
    ASSERT_FALSE(std::filesystem::exists(SettingsFile()));
    Open();
    EXPECT_FALSE(Find<QRadioButton>(1001)->isChecked());
    EXPECT_FALSE(Find<QRadioButton>(1002)->isChecked());
    EXPECT_EQ(Find<QRadioButton>(1002)->text(), "USB");
    // The network port is the default, but its radio button is hidden, so neither of the two
    // visible choices, 1001 and 1002, is marked.
    EXPECT_TRUE(Find<QRadioButton>(1003)->isChecked());
    EXPECT_TRUE(Find<QRadioButton>(1003)->isHidden());
    EXPECT_TRUE(Find<QRadioButton>(1006)->isChecked());
    EXPECT_EQ(Find<QComboBox>(1009)->currentText(), "9600");
    EXPECT_EQ(Find<QComboBox>(1021)->currentText(), "RTS");
    // currentName gives the bare port name that is saved, while the text of the entry also shows
    // the device behind it.
    EXPECT_EQ(Find<SerialPortList>(1008)->currentName(), "COM1");
    EXPECT_TRUE(
        Find<QComboBox>(1008)->currentText().startsWith(QString::fromUtf16(u"COM1 — /dev/ttyS0")));
    EXPECT_EQ(Find<QComboBox>(1008)->count(), 255);
    // Names without a device come last, in number order, as the bare name.
    EXPECT_EQ(Find<QComboBox>(1008)->itemText(254), "COM255");
    // The port list can be used only while the serial port is selected; with the network port it
    // is disabled.
    EXPECT_FALSE(Find<QComboBox>(1008)->isEnabled());
    EXPECT_EQ(MenuTitles(window()), (QStringList{"File", "Advanced", "Logo", "语言", "Help"}));
    EXPECT_EQ(Content(), QString::fromUtf16(kStartContent));
    // The edit control keeps its line breaks as \n, while Content() returns them as \r\n, so the
    // two checks use different texts.
    EXPECT_EQ(Find<QPlainTextEdit>(1019)->toPlainText(),
              "Quvra Informática, sua melhor opção em\n\nImpressoras Térmicas do mercado!\n\n"
              "Visite nosso site e conheça a linha\n\ncompleta de produtos Quvra.\n");
    EXPECT_EQ(StatusLine(), "Status Bar: Real-time display of print status!");
    EXPECT_TRUE(Find<QLineEdit>(1105)->isHidden());
    EXPECT_FALSE(IsChinese);
    const LinkState link = LinkSettings();
    EXPECT_EQ(link.portKind, PortKind::NET);
    EXPECT_EQ(link.baudRate, 9600u);
    // The address is held with its first part in the highest byte: C0 A8 7B 64 is 192.168.123.100.
    EXPECT_EQ(link.printerIp, 0xC0A87B64u);
    EXPECT_EQ(link.panelPrinterIp, 0xC0A87B64u);
    EXPECT_EQ(ModelIndex.load(), 2);
}

TEST_F(MainStartTest, EveryControlOfTheLayoutExistsShownOrHidden) {
    Open();
    // isVisible() is true only if the window and every parent are shown as well, so these are
    // checked after Open().
    const int shown[] = {1108, 1001, 1002, 1109, 1006, 1111, 1008, 1009, 1021,
                         1019, 1031, 1027, 1026, 1028, 1083, 1030, 1147};
    const int hidden[] = {1000, 1003, 1004, 1005, 1029, 1110, 1007, 1105, 1117, 1118, 1119, 1156,
                          1020, 1023, 1024, 1025, 1081, 1082, 1084, 1215, 1085, 1152, 1226, 1148,
                          1274, 1157, 1051, 1069, 1112, 1113, 1114, 1115, 1116, 1010, 1011, 1012,
                          1013, 1014, 1015, 1016, 1017, 1018, 1022, 1067, 1213};
    for (int id : shown) {
        QWidget *control = Find<QWidget>(id);
        ASSERT_NE(control, nullptr) << id;
        EXPECT_TRUE(control->isVisible()) << id;
    }
    // isHidden() asks whether the control itself was hidden, so it is a stricter test than a false
    // isVisible().
    for (int id : hidden) {
        QWidget *control = Find<QWidget>(id);
        ASSERT_NE(control, nullptr) << id;
        EXPECT_TRUE(control->isHidden()) << id;
    }
    for (int id : {1014, 1015, 1016, 1017, 1018, 1022, 1025, 1026, 1027, 1028, 1030, 1031, 1067,
                   1069, 1083}) {
        // The cast gives null for a control of another class, so a plain push button with the
        // right id would fail here.
        EXPECT_NE(qobject_cast<CXPButton *>(Find<QWidget>(id)), nullptr) << id;
    }
}

TEST_F(MainStartTest, ClosingWritesTheSettingsAndTakesAtLeast1200Ms) {
    Open();
    // The steady clock does not move when the system time is set, so the measured duration is
    // reliable. Only the lower limit is checked, since a slow machine may take longer.
    const auto started = std::chrono::steady_clock::now();
    CloseWindow();
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GE(took, std::chrono::milliseconds(1200));
    // The last argument is returned when the key is missing. It differs from the expected value in
    // the checks down to Language, so a key that was not written fails its check.
    EXPECT_EQ(ReadIniTextFrom(SettingsFile(), u"Printer Address", u"IP", u""), u"192.168.123.100");
    EXPECT_EQ(ReadIniTextFrom(SettingsFile(), u"Port Name", u"Com Name", u""), u"COM1");
    EXPECT_EQ(ReadIniTextFrom(SettingsFile(), u"Port Name", u"Lpt Name", u""), u"LPT1");
    // 3 stands for the network port here, as 1 stands for the serial port in the test of the saved
    // settings.
    EXPECT_EQ(ReadIniIntFrom(SettingsFile(), u"Printer Set", u"Port Select", -1), 3);
    EXPECT_EQ(ReadIniIntFrom(SettingsFile(), u"Printer Set", u"Printer Select", -1), 2);
    EXPECT_EQ(ReadIniIntFrom(SettingsFile(), u"Printer Set", u"BaudRate Select", -1), 9600);
    EXPECT_EQ(ReadIniIntFrom(SettingsFile(), u"Language Select", u"Language", -1), 0);
    // Here the fallback itself is expected: closing does not write a code page.
    EXPECT_EQ(ReadIniTextFrom(SettingsFile(), u"CodePage Select", u"CodePage", u"none"), u"none");
}

TEST_F(MainStartTest, SettingsThatCannotBeWrittenAreReportedAtExit) {
    Open();
    const std::string blocker = link_.folder().file("not-a-folder");
    // A plain file stands where the folder should be, so nothing can be created below it. Removing
    // the write permission would not stop a test that runs as root.
    std::ofstream(blocker) << "x";
    // Set after Open(), so the window starts from the normal folder and only the save at exit
    // meets the blocked path.
    SetSettingsFolder(blocker);
    CloseWindow();
    const QStringList shown = MessageBox::takeShownTexts();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].toStdString(),
              "The settings could not be saved to " + blocker + "/Printer.ini");
}

TEST_F(MainStartTest, SavedSettingsComeBackIntoTheWindowAndTheLink) {
    // All keys are written before Open(), which is when the window and the link read them.
    WriteSettings("Printer Address", "IP", "127.30.0.9");
    WriteSettings("Port Name", "Com Name", "COM7");
    WriteSettings("Printer Set", "Port Select", "1");
    WriteSettings("Printer Set", "BaudRate Select", "115200");
    Open();
    EXPECT_TRUE(Find<QRadioButton>(1001)->isChecked());
    EXPECT_EQ(Find<SerialPortList>(1008)->currentName(), "COM7");
    // The device number is one lower than the port number: COM7 is /dev/ttyS6, as COM1 is
    // /dev/ttyS0.
    EXPECT_TRUE(
        Find<QComboBox>(1008)->currentText().startsWith(QString::fromUtf16(u"COM7 — /dev/ttyS6")));
    EXPECT_TRUE(Find<QComboBox>(1008)->isEnabled());
    EXPECT_EQ(Find<QComboBox>(1009)->currentText(), "115200");
    EXPECT_EQ(Find<QLineEdit>(1011)->text(), "127.30.0.9");
    const LinkState link = LinkSettings();
    EXPECT_EQ(link.portKind, PortKind::COM);
    EXPECT_EQ(link.comName, u"COM7");
    EXPECT_EQ(link.baudRate, 115200u);
    // 7F 1E 00 09 is 127.30.0.9. The monitor gets the same address as the printer.
    EXPECT_EQ(link.printerIp, 0x7F1E0009u);
    EXPECT_EQ(link.monitorIp, 0x7F1E0009u);
}

// An installed copy whose folder is read-only, with an administrator's Printer.ini in it:
// the program prints where that file says, and the first change copies the file into the
// user's folder with the change.
TEST_F(MainStartTest, ShippedSettingsOfAReadOnlyFolderPrintAndAreCopiedAtTheFirstChange) {
    LoopbackPrinter printer("127.116.4.1");
    TempFolder installed;
    // BLMMAX is a key that this test never changes in the window; it shows whether the copy takes
    // over the whole file or only the changed values.
    const std::string shipped =
        "[Printer Address]\r\nIP=127.116.4.1\r\n[Printer Set]\r\nPort Select=3\r\n"
        "[SET]\r\nBLMMAX=123\r\n";
    std::ofstream(installed.file("Printer.ini")) << shipped;
    ASSERT_EQ(chmod(installed.path().c_str(), 0555), 0);
    const char *configHome = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because the setenv below may make the pointer from getenv invalid. The
    // pointer itself is later used only to tell whether the variable was set at all.
    const std::string previousConfigHome = configHome != nullptr ? configHome : "";
    setenv("XDG_CONFIG_HOME", link_.folder().path().c_str(), 1);
    // As the program chooses at start, with the folder seen as read-only even by root.
    const auto writable = [&](const std::string &folder) {
        return folder != installed.path() && IsFolderWritable(folder);
    };
    // The check refuses the installed folder, so the choice falls on the user's folder, while the
    // installed one is passed along as the second folder.
    SetSettingsFolder(FindSettingsFolder(installed.path(), writable), installed.path());
    const std::string own = link_.folder().file("korvex/Printer.ini");
    ASSERT_EQ(SettingsPath(), own);

    Open();
    Click(1031);
    // Only the shipped file names this address, so bytes arriving here prove that it was read
    // although the settings path already points to the user's folder. The first ten characters are
    // enough to recognise the welcome text.
    ASSERT_TRUE(printer.waitForBytes(10));
    EXPECT_EQ(printer.bytes().substr(0, 10), "Quvra Info");
    // Entry 7 of the list is 115200, the value expected in the user's copy below.
    Choose(1009, 7);
    CloseWindow();
    EXPECT_EQ(ReadIniTextFrom(own, u"Printer Address", u"IP", u""), u"127.116.4.1");
    EXPECT_EQ(ReadIniIntFrom(own, u"SET", u"BLMMAX", 0), 123);
    EXPECT_EQ(ReadIniIntFrom(own, u"Printer Set", u"BaudRate Select", 0), 115200);
    // The shipped file is compared byte by byte, line ends included, to show that the change went
    // only into the copy.
    std::ifstream unchanged(installed.file("Printer.ini"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(unchanged), {}), shipped);

    // An ordinary user could not delete the file inside the folder without its write permission.
    chmod(installed.path().c_str(), 0755);
    // The environment belongs to the whole process, so later tests must find it as it was: the old
    // value if there was one, otherwise no variable at all.
    if (configHome != nullptr) {
        setenv("XDG_CONFIG_HOME", previousConfigHome.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}

// A name the list does not offer is kept as it was loaded rather than lost at exit.
TEST_F(MainStartTest, AnUnlistedPortNameSurvivesTheRun) {
    // A device path is not among the COM names of the list, so the list cannot hand it back at
    // exit; the loaded name has to be kept apart from the selection.
    WriteSettings("Port Name", "Com Name", "/dev/ttyUSB0");
    Open();
    CloseWindow();
    EXPECT_EQ(ReadIniTextFrom(SettingsFile(), u"Port Name", u"Com Name", u""), u"/dev/ttyUSB0");
}

TEST_F(MainStartTest, LanguageOneStillStartsInEnglishAndChineseIsSavedAsOne) {
    WriteSettings("Language Select", "Language", "1");
    Open();
    EXPECT_FALSE(IsChinese);
    EXPECT_EQ(StatusLine(), "Status Bar: Real-time display of print status!");
    // Switches to Chinese, which is saved as 1 when the window closes.
    Trigger(32840);
    CloseWindow();
    EXPECT_EQ(ReadIniIntFrom(SettingsFile(), u"Language Select", u"Language", -1), 1);

    // The first window is destroyed before the second opens. The second start reads the 1 that the
    // first run saved, and still comes up in English.
    window_.reset();
    Open();
    EXPECT_FALSE(IsChinese);
    EXPECT_EQ(MenuTitles(window()).first(), "File");
}

TEST_F(MainStartTest, ClockLabelShowsTheClockOnceASecond) {
    setenv("TZ", "UTC", 1);
    tzset();
    SetClockSource([] { return std::time_t{1797735845}; });
    Open();
    // This fixed text stands in the label until the first tick of the clock, so it has to be
    // checked directly after Open().
    EXPECT_EQ(Find<QLabel>(1152)->text(), "2016.12.31-13:13:59");
    EXPECT_TRUE(WaitUntil([&] { return Find<QLabel>(1152)->text() == "2026-12-20 03:04:05"; }));
    // The label is updated although it stays hidden.
    EXPECT_TRUE(Find<QLabel>(1152)->isHidden());
}

TEST_F(MainStartTest, AboutBoxShowsTheProgramAndEndsWithOk) {
    Open();
    QString caption;
    QStringList texts;
    // Trigger() does not return while the modal box is open. The timer is therefore queued first
    // and fires inside the event loop of the box, where it reads the texts and presses OK.
    QTimer::singleShot(0, [&] {
        QWidget *about = QApplication::activeModalWidget();
        ASSERT_NE(about, nullptr);
        EXPECT_NE(qobject_cast<CAboutDlg *>(about), nullptr);
        caption = about->windowTitle();
        for (QLabel *label : about->findChildren<QLabel *>()) {
            texts << label->text();
        }
        // The OK button is found by its object name, 1. This click ends the box and lets Trigger()
        // return.
        about->findChild<QPushButton *>("1")->click();
    });
    Trigger(32838);
    EXPECT_EQ(caption, "About Printer");
    EXPECT_TRUE(texts.contains("Quvra Panel Printer Tools,V1.0.0.1"));
}

TEST_F(MainStartTest, EscapeEndsTheWindowAndSavesTheSettings) {
    Open();
    QTest::keyClick(&window(), Qt::Key_Escape);
    // Escape ends the window as rejected, yet the settings are saved just as after a normal close.
    EXPECT_EQ(window().result(), QDialog::Rejected);
    EXPECT_TRUE(std::filesystem::exists(SettingsFile()));
}

TEST_F(MainStartTest, EnterEndsTheWindowFromAListButIsALineBreakInTheContent) {
    Open();
    auto *content = Find<QPlainTextEdit>(1019);
    content->setFocus();
    // With the cursor at the end, Enter adds its break after the one that already closes the text,
    // hence the two breaks expected below.
    content->moveCursor(QTextCursor::End);
    QTest::keyClick(content, Qt::Key_Return);
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(Content().endsWith("Quvra.\r\n\r\n"));
    // Settings are written when the window ends, so the missing file confirms that this Enter did
    // not end it.
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));

    auto *flow = Find<QComboBox>(1021);
    flow->setFocus();
    QTest::keyClick(flow, Qt::Key_Return);
    EXPECT_FALSE(window().isVisible());
    // Enter gives Accepted where Escape gives Rejected; both save.
    EXPECT_EQ(window().result(), QDialog::Accepted);
    EXPECT_TRUE(std::filesystem::exists(SettingsFile()));
}

// The Enter key of the numeric keypad is the same Enter key.
TEST_F(MainStartTest, KeypadEnterEndsTheWindowFromAList) {
    Open();
    auto *flow = Find<QComboBox>(1021);
    flow->setFocus();
    // Qt reports this key as Key_Enter and the main one as Key_Return, so the window has to handle
    // both codes.
    QTest::keyClick(flow, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(window().result(), QDialog::Accepted);
    EXPECT_TRUE(std::filesystem::exists(SettingsFile()));
}

TEST_F(MainStartTest, EnterOnAFocusedButtonClicksIt) {
    LoopbackPrinter printer("127.30.3.2");
    WriteSettings("Printer Address", "IP", "127.30.3.2");
    Open();
    auto *cutter = Find<QPushButton>(1027);
    cutter->setFocus();
    QTest::keyClick(cutter, Qt::Key_Return);
    // Seven bytes is the length of the cutter block. The button uses up the key, so the window
    // does not end as it does from a list.
    ASSERT_TRUE(printer.waitForBytes(7));
    EXPECT_TRUE(window().isVisible());
}

TEST_F(MainStartTest, RegisteredOpenersRunFromTheirButtonAndCommand) {
    QStringList opened;
    // Openers are registered for the class, before a window exists, under the id of a button or of
    // a menu command. They hold references to locals of this test, so they may run only before it
    // returns.
    CKORVEXDlg::RegisterOpener(1030, [&](QWidget *parent) {
        opened << QStringLiteral("advanced");
        // The opener receives the main window itself, so what it opens can be made a child of that
        // window.
        EXPECT_EQ(parent, window_.get());
    });
    CKORVEXDlg::RegisterOpener(32841, [&](QWidget *) { opened << QStringLiteral("black mark"); });
    Open();
    Click(1030);
    Trigger(32841);
    Trigger(32840);  // the Chinese menu carries the same command
    Trigger(32841);
    // The black mark opener runs twice, once from the English menu and once from the Chinese one.
    EXPECT_EQ(opened, (QStringList{"advanced", "black mark", "black mark"}));
}

TEST_F(MainStartTest, UnwiredCommandsExistWithTheirAccelerator) {
    Open();
    for (int id : {32800, 32835, 32841, 32844, 32845, 32785}) {
        EXPECT_NE(Action(id), nullptr) << id;
    }
    EXPECT_EQ(Action(32800)->shortcut(), QKeySequence("Ctrl+L"));
    EXPECT_EQ(Action(32796)->shortcut(), QKeySequence("Ctrl+Shift+A"));
    // This command is present in the menu but disabled, unlike the others, of which only the
    // presence is checked.
    EXPECT_FALSE(Action(32785)->isEnabled());
    for (int id : {1030, 1014, 1015, 1016, 1017, 1018, 1022, 1067}) {
        EXPECT_NE(Find<QAbstractButton>(id), nullptr) << id;
    }
}

TEST_F(MainStartTest, FirmwareUpdateClosesThePortsAndStartsTheUpdaterWithItsToken) {
    std::vector<LaunchRequest> launched;
    // The handler stands in for the real start of a program and records the request. The port is
    // checked inside it, because that is the moment at which the port must already be closed.
    SetLaunchHandler([&](const LaunchRequest &request) {
        EXPECT_FALSE(PortIsOpen(PortKind::NET));
        launched.push_back(request);
        return false;
    });
    LoopbackPrinter printer("127.30.3.1");
    WriteSettings("Printer Address", "IP", "127.30.3.1");
    Open();
    // A print first opens the network port; without it the check in the handler would pass with
    // nothing to close.
    SetContent("A");
    Click(1031);
    ASSERT_TRUE(printer.waitForBytes(1));
    ASSERT_TRUE(PortIsOpen(PortKind::NET));
    Click(1083);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].program, ExecutableFolder() + "/myTitle/Updravo");
    EXPECT_EQ(launched[0].arguments, std::vector<std::string>{"KORVEXUPDRAVO"});
    // The handler has returned false, and the window stays open without showing a message.
    EXPECT_TRUE(MessageBox::takeShownTexts().isEmpty());
    EXPECT_TRUE(window().isVisible());
}

// The window as a user sees it; KORVEX_SCREENSHOT names a file to keep the picture in.
TEST_F(MainStartTest, WindowHasItsDialogUnitSizeAndItsBanner) {
    Open();
    QWidget *banner = Find<QWidget>(1147);
    const QImage picture = window().grab().toImage();
    ASSERT_FALSE(picture.isNull());
    // 342 × 254 dialog units of the window's font, with the menu bar above them.
    const QFontMetrics metrics(window().font());
    // The average letter width, rounded: the 52 letters divided by 26 give twice the average, and
    // adding 1 before halving rounds it up. With a total of 390 this is 15, then 16, then 8.
    const int average =
        (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 +
         1) /
        2;
    // A horizontal unit is a quarter of the average width and a vertical one an eighth of the font
    // height. An average of 8 gives 8 * 342 / 4 = 684 pixels. Multiplying first keeps the integer
    // division from losing the remainder early.
    EXPECT_EQ(window().width(), average * 342 / 4);
    const int menuHeight = window().findChild<QMenuBar *>()->height();
    EXPECT_EQ(window().height(), metrics.height() * 254 / 8 + menuHeight);
    EXPECT_EQ(banner->cursor().shape(), Qt::PointingHandCursor);
    const QImage bannerPicture = banner->grab().toImage();
    // Two points near the left and right edges differ in colour, which a banner left as a plain
    // area would not show.
    EXPECT_NE(bannerPicture.pixelColor(2, 2),
              bannerPicture.pixelColor(bannerPicture.width() - 3, 2));
    // Without the variable no file is written, and the test does not depend on it.
    if (const char *path = std::getenv("KORVEX_SCREENSHOT")) {
        EXPECT_TRUE(picture.save(QString::fromLocal8Bit(path)));
    }
}
}  // namespace
