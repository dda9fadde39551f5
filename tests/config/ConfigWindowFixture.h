#pragma once

#include "controls/FileDialog.h"
#include "controls/MessageBox.h"
#include "controls/Resources.h"
#include "link/Link.h"
#include "link/Settings.h"
#include "link/StatusText.h"
#include "tests/config/HexBytes.h"
#include "tests/support/FreshLink.h"
#include "tests/support/LoopbackPrinter.h"
#include "tests/support/WindowTestHelpers.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// What every configuration window test needs: the link as at first start with a settings
// folder of its own, English messages, empty seam records, and a loopback printer of its
// own that the network link is aimed at.
class ConfigWindowTest : public ::testing::Test, protected WindowTestHelpers {
  protected:
    void SetUp() override {
        MessageBox::takeShownTexts();
        FileDialog::takeRequests();
    }

    void TearDown() override { CloseLinkConnection(); }

    void StartPrinter(const std::string &address,
                      LoopbackPrinter::Mode mode = LoopbackPrinter::Mode::Accept) {
        printer_ = StartLoopbackPrinter(address, mode);
    }

    // The blocks that reached the printer, as hex.
    std::vector<std::string> Received(size_t connections) {
        std::vector<std::string> blocks;
        for (const std::string &bytes : ReceivedConnections(*printer_, connections)) {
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

    // The program's icon set on the window itself, not one it would inherit.
    static bool HasProgramIcon(QWidget *window) {
        const QIcon icon = window->windowIcon();
        return !icon.isNull() &&
               icon.pixmap(32, 32).toImage() == ProgramIcon().pixmap(32, 32).toImage();
    }
    // A picture control of the window that shows the secondary windows' banner.
    static bool ShowsWindowBanner(QWidget *window) {
        const QImage banner = ProgramBitmap(kBitmapWindowBanner).toImage();
        for (const QLabel *label : window->findChildren<QLabel *>()) {
            if (label->isVisibleTo(window) && !label->pixmap().isNull() &&
                label->pixmap().toImage() == banner) {
                return true;
            }
        }
        return false;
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
