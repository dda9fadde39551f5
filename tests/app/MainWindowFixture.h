#pragma once

#include "app/CKORVEXDlg.h"
#include "app/SerialPortList.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FreshLink.h"
#include "tests/support/StandInDevices.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// Texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << text.toStdString();
}

// One main window per test, on a link as at first start: its own settings folder, no
// USB printer but the stand-ins the test adds, message boxes and file dialogs answered.
class MainWindowTest : public ::testing::Test {
  protected:
    MainWindowTest();
    ~MainWindowTest() override;

    // Printer.ini lines to start with (call before Open).
    void WriteSettings(const std::string &section, const std::string &key,
                       const std::string &value);
    std::string SettingsFile() const;
    // Makes the window and runs its opening.
    CKORVEXDlg &Open();
    // Runs the event loop until the opening's steps after the first paint have run
    // (CKORVEXDlg::startFinished).
    void FinishStart();
    CKORVEXDlg &window() { return *window_; }
    // Ends the window as its close box does, running the closing sequence.
    void CloseWindow();

    template <typename Control>
    Control *Find(int id) {
        Control *control = window_->findChild<Control *>(QString::number(id));
        EXPECT_NE(control, nullptr) << "no control " << id;
        return control;
    }
    void Click(int id);
    void Trigger(int commandId);
    QAction *Action(int commandId);
    void Choose(int listId, int index);
    // Chooses the entry of a COM name in the serial port list 1008.
    void ChooseSerialPort(const QString &name);
    void SetContent(const QString &text);
    QString Content();
    QString StatusLine();

    FreshLink link_;
    StandInUsbPrinters usb_;
    std::unique_ptr<CKORVEXDlg> window_;
};

// Bytes as the printer sees them, for comparisons.
std::string BytesOf(std::initializer_list<int> bytes);
