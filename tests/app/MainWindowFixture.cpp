/*
 * Opens one main window for a test, works its controls and reads back what it shows. WriteSettings
 * fills the settings before Open makes the window. From then on the helpers reach it through
 * window_, looking up controls and commands by their number as Qt object name.
 */
#include "tests/app/MainWindowFixture.h"

#include "controls/CDropEdit.h"
#include "controls/FileDialog.h"
#include "controls/MessageBox.h"
#include "link/Conversions.h"
#include "link/Settings.h"
#include "platform/Clock.h"
#include "platform/ProcessLaunch.h"

#include <QApplication>

#include <filesystem>

// The comma expression makes the usb folder before usb_ receives its path. This relies on link_
// being declared, and so built, ahead of usb_.
MainWindowTest::MainWindowTest()
    : usb_((std::filesystem::create_directory(link_.folder().file("usb")),
            link_.folder().file("usb"))) {
    MessageBox::takeShownTexts();
    FileDialog::takeRequests();
}

MainWindowTest::~MainWindowTest() {
    // The window goes first, so that its destruction still runs with the test's clock source and
    // launch handler in place.
    window_.reset();
    SetClockSource({});
    SetLaunchHandler({});
}

void MainWindowTest::WriteSettings(const std::string &section, const std::string &key,
                                   const std::string &value) {
    ASSERT_TRUE(WriteIniText(FromUtf8(section), FromUtf8(key), FromUtf8(value)));
}

std::string MainWindowTest::SettingsFile() const {
    return SettingsPath();
}

CKORVEXDlg &MainWindowTest::Open() {
    window_ = std::make_unique<CKORVEXDlg>();
    window_->show();
    return *window_;
}

void MainWindowTest::FinishStart() {
    ASSERT_TRUE(WaitUntil([this] { return window_->startFinished(); }));
}

void MainWindowTest::CloseWindow() {
    window_->done(QDialog::Rejected);
}

void MainWindowTest::Click(int id) {
    auto *button = Find<QAbstractButton>(id);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(button, nullptr);
    button->click();
}

QAction *MainWindowTest::Action(int commandId) {
    return window_->findChild<QAction *>(QString::number(commandId));
}

void MainWindowTest::Trigger(int commandId) {
    QAction *action = Action(commandId);
    ASSERT_NE(action, nullptr) << "no command " << commandId;
    action->trigger();
}

void MainWindowTest::Choose(int listId, int index) {
    auto *list = Find<QComboBox>(listId);
    ASSERT_NE(list, nullptr);
    list->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so it is
    // emitted by hand.
    emit list->activated(index);
}

void MainWindowTest::ChooseSerialPort(const QString &name) {
    auto *list = Find<QComboBox>(1008);
    ASSERT_NE(list, nullptr);
    const int index = list->findData(name, SerialPortList::kNameRole);
    ASSERT_GE(index, 0) << name.toStdString();
    Choose(1008, index);
}

void MainWindowTest::SetContent(const QString &text) {
    Find<CDropEdit>(1019)->SetCrLfText(text);
}

QString MainWindowTest::Content() {
    return Find<CDropEdit>(1019)->CrLfText();
}

QString MainWindowTest::StatusLine() {
    return Find<QLineEdit>(1105)->text();
}

std::string BytesOf(std::initializer_list<int> bytes) {
    std::string text;
    for (int byte : bytes) {
        text.push_back(static_cast<char>(byte));
    }
    return text;
}
