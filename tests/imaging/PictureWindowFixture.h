#pragma once

#include "controls/FileDialog.h"
#include "controls/MessageBox.h"
#include "imaging/commands/OneBitImage.h"
#include "imaging/commands/PictureCommands.h"
#include "link/Link.h"
#include "link/StatusText.h"
#include "tests/support/LoopbackPrinter.h"
#include "tests/support/TempFolder.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <sstream>
#include <string>

// What every picture window test needs: its own folder as the working directory (the
// default picture is looked up there), its own loopback printer, the network link aimed
// at it, English texts and empty seam records.
class PictureWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previousFolder_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(folder_.path())));
        IsChinese = false;
        SetStatusText(u"");
        MessageBox::takeShownTexts();
        FileDialog::takeRequests();
    }

    void TearDown() override {
        {
            std::lock_guard lock(LinkMutex());
            CloseLinkSocket(Link().printerSocket);
        }
        QDir::setCurrent(previousFolder_);
    }

    void StartPrinter(const std::string &address,
                      LoopbackPrinter::Mode mode = LoopbackPrinter::Mode::Accept) {
        printer_ = std::make_unique<LoopbackPrinter>(address, 9100, mode);
        std::lock_guard lock(LinkMutex());
        Link().portKind = PortKind::NET;
        Link().panelPrinterIp = printer_->ip();
        Link().printerIp = printer_->ip();
        Link().printerPort = printer_->port();
    }

    // Waits until the printer holds so many connections and every one has ended, closing
    // the program's side first; each send of the program arrives on its own connection.
    std::vector<Block> Received(size_t connections) {
        {
            std::lock_guard lock(LinkMutex());
            CloseLinkSocket(Link().printerSocket);
        }
        EXPECT_TRUE(printer_->waitForConnections(connections));
        EXPECT_TRUE(printer_->waitForAllEnded());
        std::vector<Block> blocks;
        for (size_t i = 0; i < printer_->connectionCount(); ++i) {
            const std::string bytes = printer_->connection(i);
            blocks.emplace_back(bytes.begin(), bytes.end());
        }
        return blocks;
    }

    // A picture file of our own, with the same pixels as the DecodedPicture given.
    std::string WritePicture(const std::string &name, const DecodedPicture &picture,
                             const char *format = "BMP") {
        QImage image(int(picture.width), int(picture.height), QImage::Format_RGB32);
        for (uint32_t y = 0; y < picture.height; ++y) {
            for (uint32_t x = 0; x < picture.width; ++x) {
                const Rgb &c = picture.At(x, y);
                image.setPixel(int(x), int(y), qRgb(c.r, c.g, c.b));
            }
        }
        const std::string path = folder_.file(name);
        QDir().mkpath(FolderOf(path));
        EXPECT_TRUE(image.save(QString::fromStdString(path), format)) << path;
        return path;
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
    static QString Shown(QWidget *window, int id) {
        auto *edit = Find<QLineEdit>(window, id);
        return edit ? edit->text() : QString();
    }
    static QString FolderOf(const std::string &path) {
        return QString::fromStdString(path.substr(0, path.rfind('/')));
    }

    TempFolder folder_;
    std::unique_ptr<LoopbackPrinter> printer_;

  private:
    QString previousFolder_;
};

inline Block Hex(const std::string &text) {
    std::istringstream in(text);
    Block bytes;
    unsigned value = 0;
    while (in >> std::hex >> value) {
        bytes.push_back(uint8_t(value));
    }
    return bytes;
}

inline Block Concat(const Block &a, const Block &b, const Block &c = {}) {
    Block all = a;
    all.insert(all.end(), b.begin(), b.end());
    all.insert(all.end(), c.begin(), c.end());
    return all;
}

// Dots in every byte position somewhere, in both layouts.
inline DecodedPicture Pattern(uint32_t width, uint32_t height) {
    DecodedPicture picture(width, height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            if ((x + 2 * y) % 3 == 0) {
                picture.Set(x, y, Rgb{0, 0, 0});
            }
        }
    }
    return picture;
}
