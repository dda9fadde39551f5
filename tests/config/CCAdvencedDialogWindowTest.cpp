/*
 * Checks the advanced settings dialog: its lists and captions on opening, the bytes its buttons
 * send to a loopback printer, the sending of a file and the windows it opens. A test first selects
 * list lines or queues a file name, then clicks by control number and compares what arrived, the
 * status text, the message boxes or the settings file. Building the dialog switches the shared
 * message language to English, so a test that wants Chinese has to set it afterwards. Several
 * buttons sit in hidden rows and are still clicked here, because their commands keep working.
 */
#include "config/BluetoothSetting.h"
#include "config/CBlackMark.h"
#include "config/CCAdvencedDialog.h"
#include "config/CDIPsetDialog.h"
#include "config/CP58DipSetting.h"
#include "config/CP80DIPSetting.h"
#include "config/DlgSettingSavePaper.h"
#include "config/core/AdvancedCommands.h"
#include "config/qr/CBarCodeDialog.h"
#include "controls/MainStatusLine.h"
#include "imaging/CDlg1d76.h"
#include "imaging/CDlgNvlogo2.h"
#include "imaging/CLogoDialog.h"
#include "imaging/OpenLogoWindow.h"
#include "link/ProgramState.h"
#include "controls/WindowOpeners.h"
#include "tests/config/ConfigWindowFixture.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace {

using AdvancedWindow = ConfigWindowTest;

// Copies the lines of a list in their order, so that a test can count, search and index them.
QStringList Lines(QComboBox *combo) {
    QStringList lines;
    for (int i = 0; i < combo->count(); ++i) {
        lines << combo->itemText(i);
    }
    return lines;
}

TEST_F(AdvancedWindow, OpensWithItsListsAndStartLines) {
    CCAdvencedDialog window;
    EXPECT_EQ(window.windowTitle(), "Quvra Panel Printer Tools");
    const QStringList codePages = Lines(Find<QComboBox>(&window, 1007));
    // Names repeat within these 70 lines: PC437(Europe) comes three times and PC3041(MT) fills
    // both last lines. A name therefore does not identify a line, and the tests select by index.
    // The end marker End!! must not turn into a line.
    EXPECT_EQ(codePages.size(), 70);
    EXPECT_FALSE(codePages.contains("End!!"));
    EXPECT_EQ(codePages.count("PC437(Europe)"), 3);
    EXPECT_EQ(codePages.count("(Hebrew)"), 2);
    EXPECT_EQ(codePages[68], "PC3041(MT)");
    EXPECT_EQ(codePages[69], "PC3041(MT)");

    const QStringList heights = Lines(Find<QComboBox>(&window, 1011));
    ASSERT_EQ(heights.size(), 255);
    EXPECT_EQ(heights.front(), "1");
    EXPECT_EQ(heights.back(), "255");

    // The start lines decide what a button sends when nothing was selected: PC860(PT) goes out as
    // 03 and 19200 as 01 in the AtOpening cases further down.
    const std::pair<int, const char *> starts[] = {
        {1007, "PC860(PT)"}, {1010, "EAN(JAN)13"}, {1011, "129"},   {1008, "5"},   {1012, "OFF"},
        {1009, "12"},        {1013, "12"},         {1020, "19200"}, {1021, "72mm"}};
    for (const auto &[id, text] : starts) {
        EXPECT_EQ(Find<QComboBox>(&window, id)->currentText(), QString::fromUtf8(text)) << id;
    }
    // These captions hold no-break spaces (U+00A0). The same words with ordinary spaces would not
    // compare equal.
    EXPECT_EQ(Find<QLabel>(&window, 1209)->text(),
              QString::fromUtf16(u"Definição\u00A0de\u00A0Interface"));
    EXPECT_EQ(Find<QLabel>(&window, 1212)->text(),
              QString::fromUtf16(u"Largura\u00A0de\u00A0lmpressão"));
}

TEST_F(AdvancedWindow, ShowsTheProgramIconAndTheBanner) {
    CCAdvencedDialog window;
    EXPECT_TRUE(HasProgramIcon(&window));
    EXPECT_TRUE(ShowsWindowBanner(&window));
}

// The window is not shown here, so isVisible would be false for all controls alike. isHidden is
// true only for those that were hidden explicitly, which separates the two groups.
TEST_F(AdvancedWindow, HiddenRowsExistButStayHidden) {
    CCAdvencedDialog window;
    for (int id : {1198, 1015, 1202, 1025, 1012, 1204, 1027, 1009, 1024, 1013, 1028, 1029, 1208,
                   1031, 1214, 1032, 1041, 1038, 1084, 1085, 1211, 1037, 1213, 1022, 1040, 1019}) {
        QWidget *control = Find(&window, id);
        ASSERT_NE(control, nullptr) << id;
        EXPECT_TRUE(control->isHidden()) << id;
    }
    for (int id : {1083, 1026, 1036, 1030, 1033, 1034, 1039, 1067, 1018, 1017, 1035, 1016, 1014}) {
        EXPECT_FALSE(Find(&window, id)->isHidden()) << id;
    }
}

TEST_F(AdvancedWindow, OpeningSwitchesMessagesToEnglishForTheNextSend) {
    StartPrinter("127.40.1.1");
    // This flag outlives the window. It is set to true first so that the check after opening
    // proves the constructor cleared it, and the status text of the next send then has to be
    // English.
    IsChinese = true;
    CCAdvencedDialog window;
    EXPECT_FALSE(IsChinese.load());
    Click(&window, 1016);
    EXPECT_TRUE(Status().startsWith("Network send data successfully")) << Status().toStdString();
    EXPECT_TRUE(Status().contains(" current sended:10 bytes,total sended:10 bytes "));
    EXPECT_EQ(Received(1), std::vector<std::string>{"1F 1B 1F 13 14 05 00 00 00 00"});
}

// One click and the block it has to send. With combo 0 the lists stay on their start lines;
// otherwise line is the zero-based index in that list, not the value shown there.
struct ButtonCase {
    const char *name;
    int host;   // of the printer's loopback address
    int combo;  // 0: none
    int line;
    int button;
    const char *expected;
};

class AdvancedCommandButtons : public ConfigWindowTest,
                               public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(AdvancedCommandButtons, DeliverTheirBlockAtThePrinter) {
    const ButtonCase &c = GetParam();
    StartPrinter("127.40.2." + std::to_string(c.host));
    CCAdvencedDialog window;
    if (c.combo != 0) {
        Select(&window, c.combo, c.line);
    }
    Click(&window, c.button);
    // The table text goes through Hex and HexOf so that it has the same spelling as the received
    // blocks.
    EXPECT_EQ(Received(1), std::vector<std::string>{HexOf(Hex(c.expected))});
}

INSTANTIATE_TEST_SUITE_P(
    Commands, AdvancedCommandButtons,
    ::testing::Values(
        ButtonCase{"CodePageAtOpening", 1, 0, 0, 1017, "1F 1B 1F FF 03 0A 00"},
        ButtonCase{"CodePageThai", 2, 1007, 28, 1017, "1F 1B 1F FF FF 0A 00"},
        ButtonCase{"CodePageLastLine", 3, 1007, 69, 1017, "1F 1B 1F FF 59 0A 00"},
        ButtonCase{"CodePageLineBeforeLast", 4, 1007, 68, 1017, "1F 1B 1F FF 59 0A 00"},
        ButtonCase{"DensityEight", 5, 1008, 7, 1016, "1F 1B 1F 13 14 08 00 00 00 00"},
        ButtonCase{"Speed115200", 6, 1020, 3, 1035, "1F 1B 1F BE 03 0A 00"},
        ButtonCase{"SpeedAtOpening", 7, 0, 0, 1035, "1F 1B 1F BE 01 0A 00"},
        ButtonCase{"Width48", 8, 1021, 3, 1039, "1F 1B 1F E1 13 14 03 00 00 00 00"},
        ButtonCase{"Usb", 9, 0, 0, 1033, "1F 1B 1F B8 13 14 00 00"},
        ButtonCase{"EmulatedCom", 10, 0, 0, 1034, "1F 1B 1F B8 13 14 01 00"},
        ButtonCase{"HPattern", 11, 0, 0, 1015, "02 03 80 00"},
        ButtonCase{"BeeperOn", 12, 1012, 0, 1025, "1F 1B 1F 42 65 65 70 08 0A 00"},
        ButtonCase{"BeeperOffAtOpening", 13, 0, 0, 1025, "1F 1B 1F 42 65 65 70 06 0A 00"},
        ButtonCase{"SensitivityAtOpening", 14, 0, 0, 1027, "1F 1B 1F 83 04 05 06 30 0C"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AdvancedWindow, SensitivitySendsTheSecondValueOnlyWithSensH) {
    StartPrinter("127.40.3.1");
    CCAdvencedDialog window;
    Select(&window, 1009, 0);
    Select(&window, 1013, 23);
    Click(&window, 1027);
    Find<QCheckBox>(&window, 1024)->setChecked(true);
    Click(&window, 1027);
    EXPECT_EQ(Received(3),
              (std::vector<std::string>{"1F 1B 1F 83 04 05 06 30 01", "1F 1B 1F 83 04 05 06 30 01",
                                        "1F 1B 1F 83 04 05 06 31 18"}));
}

// The same chart is sent twice, once after 1B 4D 01 and once after 1B 4D 00. The parts add up to 3
// + 152 + 3 + 152 = 310 bytes, and the total makes sure that nothing else arrived with them.
TEST_F(AdvancedWindow, CodePageChartIsFourSendsOfThreeAndOneHundredFiftyTwoBytes) {
    StartPrinter("127.40.3.2");
    CCAdvencedDialog window;
    Click(&window, 1018);
    const auto blocks = Received(4);
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[0], "1B 4D 01");
    EXPECT_EQ(blocks[1], HexOf(CodePageChart()));
    EXPECT_EQ(blocks[2], "1B 4D 00");
    EXPECT_EQ(blocks[3], HexOf(CodePageChart()));
    EXPECT_EQ(printer_->bytes().size(), 3u + 152 + 3 + 152);
}

TEST_F(AdvancedWindow, CodabarAtHeightOneIsFiftyThreeBytesAndShownInTheMainStatusLine) {
    StartPrinter("127.40.3.3");
    QLineEdit mainStatus;
    RegisterMainStatusLine(&mainStatus);
    CCAdvencedDialog window;
    Select(&window, 1010, 6);
    Select(&window, 1011, 0);
    Click(&window, 1067);
    // Withdrawn before the local line edit is destroyed, since the registration only points to it.
    RegisterMainStatusLine(nullptr);
    const auto blocks = Received(1);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0], HexOf(*BarcodeSample(6, 0)));
    // The length and the width and height bytes are checked apart from BarcodeSample, so a mistake
    // in that function cannot confirm itself.
    EXPECT_EQ(Hex(blocks[0]).size(), 53u);
    EXPECT_NE(blocks[0].find("1D 77 02 1D 68 00"), std::string::npos);
    EXPECT_TRUE(mainStatus.text().startsWith("Network send data successfully"));
}

TEST_F(AdvancedWindow, FileSendHandsTheWholeFileOverInOneSend) {
    StartPrinter("127.40.4.1");
    const std::string path = link_.folder().file("receipt.bin");
    std::string content;
    // Cut to one byte, i * 7 runs through all 256 values, as 7 and 256 share no factor. The first
    // byte is zero, so a send that took the content for zero-ended text would deliver nothing.
    for (int i = 0; i < 5000; ++i)
        content.push_back(static_cast<char>(i * 7));
    std::ofstream(path, std::ios::binary) << content;
    CCAdvencedDialog window;
    // Queued before the click, because the file dialog is answered while the click is being
    // handled.
    FileDialog::setNextFileName(QString::fromStdString(path));
    Click(&window, 1037);
    const auto requests = FileDialog::takeRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].caption, "File send");
    EXPECT_EQ(requests[0].filter, "Bin Files(*.bin);;TXT Files(*.txt)");
    EXPECT_FALSE(requests[0].save);
    // Widens the path byte by byte, which matches UTF-16 only as long as the path is plain ASCII.
    EXPECT_EQ(LastFilePath(), std::u16string(path.begin(), path.end()));
    ASSERT_EQ(Received(1).size(), 1u);
    // The first connection must hold all 5000 bytes, which shows that the file was not split over
    // several sends.
    EXPECT_EQ(printer_->connection(0), content);
    EXPECT_TRUE(Status().contains(" current sended:5000 bytes,"));
}

// An empty file is no error: the printer still sees one send, with no bytes in it, and the status
// counts 0.
TEST_F(AdvancedWindow, AnEmptyFileIsASendOfNothing) {
    StartPrinter("127.40.4.2");
    const std::string path = link_.folder().file("empty.txt");
    std::ofstream(path, std::ios::binary).flush();
    CCAdvencedDialog window;
    FileDialog::setNextFileName(QString::fromStdString(path));
    Click(&window, 1037);
    EXPECT_TRUE(Status().contains(" current sended:0 bytes,total sended:0 bytes "))
        << Status().toStdString();
    EXPECT_EQ(Received(1), std::vector<std::string>{""});
}

// The file is never created. Its path is remembered as the last one although the reading fails;
// after a cancelled dialog the old path stays.
TEST_F(AdvancedWindow, AnUnreadableFileIsReportedAndNothingIsSent) {
    StartPrinter("127.40.4.3");
    const std::string path = link_.folder().file("gone.bin");
    CCAdvencedDialog window;
    FileDialog::setNextFileName(QString::fromStdString(path));
    Click(&window, 1037);
    const QStringList shown = MessageBox::takeShownTexts();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(
        shown[0].startsWith("The file " + QString::fromStdString(path) + " cannot be read"));
    EXPECT_EQ(LastFilePath(), std::u16string(path.begin(), path.end()));
    ExpectNothingSentBefore();
}

// A device never ends, a FIFO may never start, a folder has no bytes: each is refused at
// once with a message, nothing goes out, and the window stays usable.
TEST_F(AdvancedWindow, OnlyARegularFileIsSent) {
    StartPrinter("127.114.2.1");
    const std::string fifo = link_.folder().file("printer.fifo");
    // Opening a FIFO for reading normally blocks until a writer appears. The file type has to be
    // checked before such an open, or the click would not return.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    CCAdvencedDialog window;
    for (const std::string &path : {std::string("/dev/zero"), fifo, link_.folder().path()}) {
        FileDialog::setNextFileName(QString::fromStdString(path));
        Click(&window, 1037);
        EXPECT_EQ(MessageBox::takeShownTexts(),
                  QStringList{QString::fromStdString(path) +
                              " is not a regular file (a device, a pipe or a folder); nothing "
                              "was sent."});
        EXPECT_TRUE(Find<QWidget>(&window, 1037)->isEnabled());
    }
    // Has to come after the window was built, since opening it resets the language to English.
    IsChinese = true;
    FileDialog::setNextFileName("/dev/zero");
    Click(&window, 1037);
    EXPECT_EQ(
        MessageBox::takeShownTexts(),
        QStringList{QString::fromUtf16(u"/dev/zero 不是普通文件(设备、管道或文件夹),未发送。")});
    ExpectNothingSentBefore();
}

// One send carries a 32-bit length; a larger file is refused before a byte of it is read
// (a sparse file here, so the test costs no disk).
TEST_F(AdvancedWindow, AFileBeyondOneSendIsRefusedUnread) {
    StartPrinter("127.114.2.2");
    const std::string path = link_.folder().file("huge.bin");
    // truncate works only on an existing file, so an empty one is made first. The new size is
    // 2147483648, one more than a signed 32-bit length can hold, and the off_t operand keeps the
    // shift itself from overflowing.
    std::ofstream(path).flush();
    ASSERT_EQ(truncate(path.c_str(), off_t(1) << 31), 0);
    CCAdvencedDialog window;
    FileDialog::setNextFileName(QString::fromStdString(path));
    Click(&window, 1037);
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{"The file " + QString::fromStdString(path) +
                                                        " is too large to be sent in one piece."});
    ExpectNothingSentBefore();
}

// No file name is queued, which makes the dialog answer as cancelled. The remembered path must
// survive that, and no message may appear.
TEST_F(AdvancedWindow, CancellingTheFileDialogDoesNothing) {
    StartPrinter("127.40.4.4");
    SetLastFilePath(u"/earlier/file.txt");
    CCAdvencedDialog window;
    Click(&window, 1037);
    EXPECT_EQ(LastFilePath(), u"/earlier/file.txt");
    EXPECT_TRUE(MessageBox::takeShownTexts().isEmpty());
    ExpectNothingSentBefore();
}

// The list is empty on opening, so the first click finds no number and writes no key. Afterwards
// the leading number of the line is what counts: 860 (PT) is stored as 860.
TEST_F(AdvancedWindow, TextCodePageRowStoresTheSelectedNumber) {
    CCAdvencedDialog window;
    Click(&window, 1040);
    EXPECT_EQ(IniInt(u"CodePage Select", u"CodePage"), kMissing);
    auto *list = Find<QComboBox>(&window, 1022);
    list->addItems({"936", "860 (PT)"});
    list->setCurrentIndex(1);
    Click(&window, 1040);
    EXPECT_EQ(IniInt(u"CodePage Select", u"CodePage"), 860);
}

TEST_F(AdvancedWindow, EnterDoesNothing) {
    StartPrinter("127.40.4.5");
    CCAdvencedDialog window;
    window.show();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(window.isVisible());
    // Rejected is also the result of a dialog that has not finished, so it rules out only an
    // accept; that the window stayed open is shown by the visibility check.
    EXPECT_EQ(window.result(), QDialog::Rejected);
    ExpectNothingSentBefore();
}

// The network settings window lives in a higher folder; the program registers its opener.
TEST_F(AdvancedWindow, LanButtonOpensTheRegisteredNetworkSettingsWindow) {
    CCAdvencedDialog window;
    QWidget *openedFrom = nullptr;
    // The opener is looked up by this name and receives the dialog itself as parent for the window
    // it opens.
    RegisterWindowOpener("CNetSetting", [&](QWidget *parent) { openedFrom = parent; });
    Click(&window, 1031);
    EXPECT_EQ(openedFrom, &window);
}

TEST_F(AdvancedWindow, VoltarClosesTheWindow) {
    CCAdvencedDialog window;
    window.show();
    Click(&window, 1014);
    EXPECT_FALSE(window.isVisible());
}

// A button and the check that recognises the window it has to open.
struct OpenerCase {
    const char *name;
    int button;
    std::function<bool(QWidget *)> isExpected;
};

class AdvancedOpeners : public ConfigWindowTest,
                        public ::testing::WithParamInterface<OpenerCase> {};

TEST_P(AdvancedOpeners, OpenTheirWindowModally) {
    CCAdvencedDialog window;
    // Filled by the callback while the modal window is open. It starts as false, so a button that
    // opens nothing fails as well.
    bool expected = false;
    EXPECT_TRUE(ClickOpening(&window, GetParam().button,
                             [&](QWidget *modal) { expected = GetParam().isExpected(modal); }));
    EXPECT_TRUE(expected);
}

template <typename Window>
bool Is(QWidget *modal) {
    // qobject_cast gives null for another class and for a null pointer, so both count as the wrong
    // window.
    return qobject_cast<Window *>(modal) != nullptr;
}

// The logo windows must be the recorded open logo window while they run.
template <typename Window>
bool IsOpenLogoWindow(QWidget *modal) {
    return Is<Window>(modal) && OpenLogoWindow() == modal;
}

// Both black mark buttons open the same class, so only the mode can tell their windows apart.
bool BlackMarkIn(QWidget *modal, BlackMarkMode mode) {
    auto *window = qobject_cast<CBlackMark *>(modal);
    return window != nullptr && window->mode() == mode;
}

// CLogoDialog and CDlgNvlogo2 must also be recorded as the open logo window, while CDlg1d76 is
// recognised by its class alone. Buttons 1038, 1028, 1029, 1041, 1032, 1084 and 1085 are in hidden
// rows and must open their windows all the same.
INSTANTIATE_TEST_SUITE_P(
    Windows, AdvancedOpeners,
    ::testing::Values(OpenerCase{"BlackMarkMode0", 1036,
                                 [](QWidget *m) {
                                     return BlackMarkIn(m, BlackMarkMode::Standard);
                                 }},
                      OpenerCase{"BlackMarkMode1", 1038,
                                 [](QWidget *m) { return BlackMarkIn(m, BlackMarkMode::P76); }},
                      OpenerCase{"P80Dip", 1030, Is<CP80DIPSetting>},
                      OpenerCase{"P76EDip", 1028, Is<CDIPsetDialog>},
                      OpenerCase{"P58Dip", 1029, Is<CP58DipSetting>},
                      OpenerCase{"PaperSaving", 1041, Is<DlgSettingSavePaper>},
                      OpenerCase{"Bluetooth", 1032, Is<BluetoothSetting>},
                      OpenerCase{"Logo", 1083, IsOpenLogoWindow<CLogoDialog>},
                      OpenerCase{"NvGraphicsLogo", 1084, IsOpenLogoWindow<CDlgNvlogo2>},
                      OpenerCase{"RasterPicture", 1085, Is<CDlg1d76>},
                      OpenerCase{"QrCode", 1026, Is<CBarCodeDialog>}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
