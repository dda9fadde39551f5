#pragma once

#include "controls/FileDialog.h"
#include "controls/MessageBox.h"
#include "imaging/core/OneBitImage.h"
#include "imaging/core/PictureCommands.h"
#include "link/Link.h"
#include "link/StatusText.h"
#include "tests/imaging/PictureFiles.h"
#include "tests/imaging/PictureTestData.h"
#include "tests/support/BuildFiles.h"
#include "tests/support/LoopbackPrinter.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowTestHelpers.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// What every picture window test needs: its own folder as the working directory (the
// default picture is looked up there), an empty folder of its own as the program's (so
// that only the pictures it writes are found; programFolder() + "/..." for the installed
// layout's), its own loopback printer, the network link aimed at it, English texts and
// empty seam records.
class PictureWindowTest : public ::testing::Test, protected WindowTestHelpers {
  protected:
    void SetUp() override {
        previousFolder_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(folder_.path())));
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(programFolder())));
        programFolderFor_ = std::make_unique<ProgramFolderFor>(programFolder());
        IsChinese = false;
        SetStatusText(u"");
        MessageBox::takeShownTexts();
        FileDialog::takeRequests();
    }

    void TearDown() override {
        CloseLinkConnection();
        programFolderFor_.reset();
        QDir::setCurrent(previousFolder_);
    }

    std::string programFolder() const { return folder_.file("program/bin"); }

    void StartPrinter(const std::string &address,
                      LoopbackPrinter::Mode mode = LoopbackPrinter::Mode::Accept) {
        printer_ = StartLoopbackPrinter(address, mode);
    }

    std::vector<Block> Received(size_t connections) {
        std::vector<Block> blocks;
        for (const std::string &bytes : ReceivedConnections(*printer_, connections)) {
            blocks.emplace_back(bytes.begin(), bytes.end());
        }
        return blocks;
    }

    // Picks a file through the file-dialog button buttonId; an empty name cancels.
    static void Choose(QWidget *window, int buttonId, const std::string &path) {
        FileDialog::setNextFileName(QString::fromStdString(path));
        Click(window, buttonId);
    }

    // Chooses a picture that the download command's size fields cannot carry and
    // downloads it: refused in a box, nothing sent, the download button usable again.
    void ExpectDownloadRefused(QWidget *window, const std::string &picture) {
        MessageBox::takeShownTexts();
        Choose(window, 1014, picture);
        Click(window, 1015);
        EXPECT_EQ(
            MessageBox::takeShownTexts(),
            QStringList{"Bitmap is too large for the command's size fields, nothing was sent!"});
        EXPECT_EQ(printer_->connectionCount(), 0u);
        EXPECT_TRUE(Find<QWidget>(window, 1015)->isEnabled());
    }

    // A picture file of our own, with the same pixels as the DecodedPicture given.
    std::string WritePicture(const std::string &name, const DecodedPicture &picture,
                             const char *format = "BMP") {
        std::string path = folder_.file(name);
        EXPECT_TRUE(WritePictureFile(path, picture, format)) << path;
        return path;
    }

    TempFolder folder_;
    std::unique_ptr<LoopbackPrinter> printer_;

  private:
    QString previousFolder_;
    std::unique_ptr<ProgramFolderFor> programFolderFor_;
};
