#pragma once

#include "controls/FileDialog.h"
#include "controls/MessageBox.h"
#include "link/Link.h"
#include "link/Settings.h"
#include "link/StatusText.h"
#include "tests/config/HexBytes.h"
#include "tests/support/FreshLink.h"
#include "tests/support/LoopbackPrinter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// What every configuration window test needs: the link as at first start with a settings
// folder of its own, English messages, empty seam records, and a loopback printer of its
// own that the network link is aimed at.
class ConfigWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MessageBox::takeShownTexts();
        FileDialog::takeRequests();
    }

    void TearDown() override { CloseSocket(); }

    void StartPrinter(const std::string &address,
                      LoopbackPrinter::Mode mode = LoopbackPrinter::Mode::Accept) {
        printer_ = std::make_unique<LoopbackPrinter>(address, 9100, mode);
        std::lock_guard lock(LinkMutex());
        Link().portKind = PortKind::NET;
        Link().panelPrinterIp = printer_->ip();
        Link().printerIp = printer_->ip();
        Link().printerPort = printer_->port();
    }

    static void CloseSocket() {
        std::lock_guard lock(LinkMutex());
        CloseLinkSocket(Link().printerSocket);
    }

    // The blocks that reached the printer, as hex, once so many connections have come and
    // ended; every send of the program arrives on its own connection.
    std::vector<std::string> Received(size_t connections) {
        CloseSocket();
        EXPECT_TRUE(printer_->waitForConnections(connections));
        EXPECT_TRUE(printer_->waitForAllEnded());
        std::vector<std::string> blocks;
        for (size_t i = 0; i < printer_->connectionCount(); ++i) {
            const std::string bytes = printer_->connection(i);
            blocks.push_back(HexOf(std::vector<uint8_t>(bytes.begin(), bytes.end())));
        }
        return blocks;
    }

    // Sends a marker block after a command that must have sent nothing, so that the one
    // connection that arrives shows whether anything went before it.
    void ExpectNothingSentBefore() {
        const uint8_t marker[] = {0xEE};
        SendToPrinter(marker, 1);
        EXPECT_EQ(Received(1), std::vector<std::string>{"EE"});
    }

    template <typename Control = QWidget>
    static Control *Find(QWidget *window, int id) {
        auto *control = window->findChild<Control *>(QString::number(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    static void Click(QWidget *window, int id) {
        if (auto *button = Find<QAbstractButton>(window, id)) {
            button->click();
        }
    }
    static void Select(QWidget *window, int id, int line) {
        if (auto *combo = Find<QComboBox>(window, id)) {
            ASSERT_LT(line, combo->count()) << id;
            combo->setCurrentIndex(line);
        }
    }
    static void Type(QWidget *window, int id, const QString &text) {
        if (auto *edit = Find<QLineEdit>(window, id)) {
            edit->setText(text);
        }
    }
    static bool Checked(QWidget *window, int id) {
        auto *button = Find<QAbstractButton>(window, id);
        return button && button->isChecked();
    }
    static QString Caption(QWidget *window, int id) {
        auto *button = Find<QAbstractButton>(window, id);
        return button ? button->text() : QString();
    }

    // Runs a click that opens a modal window; inspect sees the window while it runs and
    // it is closed afterwards. Returns whether a modal window came up at all.
    static bool ClickOpening(QWidget *window, int id, std::function<void(QWidget *)> inspect) {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != window) {
                opened = true;
                inspect(modal);
                modal->close();
            }
        });
        Click(window, id);
        QApplication::processEvents();
        return opened;
    }

    static int IniInt(const char16_t *section, const char16_t *key) {
        return ReadIniInt(section, key, kMissing);
    }
    static QString IniText(const char16_t *section, const char16_t *key) {
        return QString::fromStdU16String(ReadIniText(section, key, u"<missing>"));
    }
    static constexpr int kMissing = -99999;

    static QString Status() { return QString::fromStdU16String(StatusText()); }

    FreshLink link_;
    std::unique_ptr<LoopbackPrinter> printer_;
};
