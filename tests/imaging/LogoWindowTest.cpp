#include "imaging/CDlgMultFlashDown.h"
#include "imaging/CLogoDialog.h"
#include "imaging/PicturePreview.h"
#include "tests/imaging/PictureWindowFixture.h"

#include <QCheckBox>

#include <fstream>

namespace {

class LogoWindow : public PictureWindowTest {
  protected:
    // The default picture, 16 x 8, looked up relative to the working directory.
    void WriteDefaultPicture() { WritePicture("myTitle/bitmap11.bmp", Pattern(16, 8)); }
};

TEST_F(LogoWindow, OpensWithTheDefaultPictureAndItsInformationLine) {
    WriteDefaultPicture();
    CLogoDialog window;
    EXPECT_EQ(window.windowTitle(), "Quvra Printer Tools");
    // The size expected is 4 bytes for each of the 8 rows, 32 in all.
    EXPECT_EQ(
        Shown(&window, 1107),
        QString::fromUtf16(u"BMP: myTitle/bitmap11.bmp  Width：16  Height：8  Size(bytes)：32"));
    EXPECT_EQ(Shown(&window, 1019), "myTitle/bitmap11.bmp");
    EXPECT_EQ(QString::fromStdU16String(StatusText()), Shown(&window, 1107));
    auto *preview = Find<PicturePreviewBox>(&window, 1106);
    EXPECT_EQ(preview->size(), QSize(16, 8));
    EXPECT_FALSE(preview->picture().isNull());
    EXPECT_TRUE(MessageBox::takeShownTexts().isEmpty());
    EXPECT_TRUE(Find<QCheckBox>(&window, 1024)->isChecked());
    // The button stays in the window though hidden; a later test clicks it to reach the
    // multiple-logo window.
    EXPECT_TRUE(Find<QWidget>(&window, 1020)->isHidden());
}

TEST_F(LogoWindow, MissingDefaultPictureShowsTheLoadFailureAndKeepsTheGreeting) {
    CLogoDialog window;
    // The message comes from the constructor itself, as nothing has been clicked yet.
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{"Load Bitmap Fail!"});
    EXPECT_EQ(Shown(&window, 1107), "Status Bar: Real-time display of bitmap print status!");
    EXPECT_TRUE(Find<PicturePreviewBox>(&window, 1106)->picture().isNull());
}

TEST_F(LogoWindow, InstalledCopyOpensWithTheDefaultPictureItShips) {
    const std::string shipped = folder_.file("program/share/korvex/myTitle/bitmap11.bmp");
    WritePicture("program/share/korvex/myTitle/bitmap11.bmp", Pattern(16, 8));
    CLogoDialog window;
    EXPECT_TRUE(MessageBox::takeShownTexts().isEmpty());
    // Without a picture in the working directory the window falls back to the shipped one and
    // shows its full path, not the relative name.
    EXPECT_EQ(Shown(&window, 1019).toStdString(), shipped);
    EXPECT_EQ(Shown(&window, 1107),
              QString::fromStdString("BMP: " + shipped) +
                  QString::fromUtf16(u"  Width：16  Height：8  Size(bytes)：32"));
    EXPECT_FALSE(Find<PicturePreviewBox>(&window, 1106)->picture().isNull());
}

TEST_F(LogoWindow, DownloadsTheDefaultPictureAsOneFsQBlock) {
    StartPrinter("127.60.1.1");
    WriteDefaultPicture();
    CLogoDialog window;
    Click(&window, 1015);
    EXPECT_TRUE(Find<QWidget>(&window, 1015)->isEnabled());
    EXPECT_EQ(Shown(&window, 1107), QString::fromStdU16String(StatusText()));
    auto blocks = Received(1);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0], *LogoDownloadBlock(PackColumnBands(Pattern(16, 8))));
    // The header counts bytes across and bands of eight rows down, low byte first: 16 dots give 02
    // 00 and 8 rows give 01 00.
    EXPECT_EQ(Block(blocks[0].begin(), blocks[0].begin() + 7), Hex("1C 71 01 02 00 01 00"));
}

TEST_F(LogoWindow, ChosenPictureIsPreviewedAndDownloaded) {
    StartPrinter("127.60.1.2");
    WriteDefaultPicture();
    const std::string chosen = WritePicture("pictures/grid.bmp", Pattern(100, 50));
    CLogoDialog window;
    Choose(&window, 1014, chosen);
    auto requests = FileDialog::takeRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].caption, "Open File");
    EXPECT_EQ(requests[0].filter, "Bmp Files(*.bmp);;All Files(*.*)");
    EXPECT_TRUE(requests[0].directory.isEmpty());
    EXPECT_EQ(Shown(&window, 1019), QString::fromStdString(chosen));
    // 700 is 50 rows of 14 bytes, that is, 100 dots rounded up to seven 16-bit words. The block
    // that is sent has a different size because its data is packed in bands.
    EXPECT_EQ(Shown(&window, 1107),
              QString::fromUtf16(u"BMP: ") + QString::fromStdString(chosen) +
                  QString::fromUtf16(u"  Width：100  Height：50  Size(bytes)：700"));
    EXPECT_EQ(Find<PicturePreviewBox>(&window, 1106)->size(), QSize(100, 50));

    Click(&window, 1015);
    auto blocks = Received(1);
    ASSERT_EQ(blocks.size(), 1u);
    // 7 header bytes, 13 x 7 x 8 = 728 bytes of picture and 3 bytes after it.
    ASSERT_EQ(blocks[0].size(), 738u);
    // 100 dots round up to 13 bytes (0D) and 50 rows to 7 bands.
    EXPECT_EQ(Block(blocks[0].begin(), blocks[0].begin() + 7), Hex("1C 71 01 0D 00 07 00"));
    EXPECT_EQ(blocks[0], *LogoDownloadBlock(PackColumnBands(Pattern(100, 50))));
}

TEST_F(LogoWindow, CancelledChoiceChangesNothing) {
    WriteDefaultPicture();
    CLogoDialog window;
    const QString line = Shown(&window, 1107);
    // An empty file name stands for a cancelled dialog.
    FileDialog::setNextFileName(QString());
    Click(&window, 1014);
    EXPECT_EQ(Shown(&window, 1107), line);
    EXPECT_EQ(Shown(&window, 1019), "myTitle/bitmap11.bmp");
}

// The preview reads BMP only; the conversion reads whatever Qt can decode.
TEST_F(LogoWindow, PngUnderAllFilesFailsThePreviewButStillDownloads) {
    StartPrinter("127.60.1.3");
    WriteDefaultPicture();
    const std::string png = WritePicture("logo.png", Pattern(8, 8), "PNG");
    CLogoDialog window;
    const QString line = Shown(&window, 1107);
    Choose(&window, 1014, png);
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{"Load Bitmap Fail!"});
    EXPECT_TRUE(Find<PicturePreviewBox>(&window, 1106)->picture().isNull());
    // The path field follows the choice while the information line still describes the default
    // picture, because only a successful preview rewrites it.
    EXPECT_EQ(Shown(&window, 1107), line);
    EXPECT_EQ(Shown(&window, 1019), QString::fromStdString(png));

    Click(&window, 1015);
    auto blocks = Received(1);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0], *LogoDownloadBlock(PackColumnBands(Pattern(8, 8))));
}

TEST_F(LogoWindow, ClearedShowPathKeepsTheOldPathShownWhileTheNewPictureIsUsed) {
    StartPrinter("127.60.1.4");
    WriteDefaultPicture();
    const std::string chosen = WritePicture("small.bmp", Pattern(8, 8));
    CLogoDialog window;
    Click(&window, 1025);  // clears "show path"
    Choose(&window, 1014, chosen);
    EXPECT_EQ(Shown(&window, 1019), "myTitle/bitmap11.bmp");
    Click(&window, 1015);
    auto blocks = Received(1);
    ASSERT_EQ(blocks.size(), 1u);
    // 18 bytes are 7 of header, 8 of picture and 3 after it, so the 8 x 8 picture was sent. The 16
    // x 8 default would give 26.
    EXPECT_EQ(blocks[0].size(), 18u);
}

// An empty logo definition would erase the logos stored in the printer; nothing is sent
// unless the user asks for the erase.
TEST_F(LogoWindow, UndecodablePictureIsRefusedAndTheStoredLogoKept) {
    StartPrinter("127.60.1.5");
    WriteDefaultPicture();
    const std::string broken = folder_.file("broken.bmp");
    // The default picture is valid, so the refusal can only come from the file chosen afterwards.
    // It also shows that the window does not fall back to the default when the chosen file cannot
    // be read.
    std::ofstream(broken) << "not a picture";
    CLogoDialog window;
    Choose(&window, 1014, broken);
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{"Load Bitmap Fail!"});
    Click(&window, 1015);
    EXPECT_EQ(MessageBox::takeShownTexts(),
              QStringList{"The picture is damaged or incomplete, nothing was sent!"});
    // Switched while the window is open: the refusal text follows the language at the moment of
    // the click, not at opening.
    IsChinese = true;
    Click(&window, 1015);
    EXPECT_EQ(MessageBox::takeShownTexts(),
              QStringList{QString::fromUtf16(u"位图已损坏或不完整,未发送!")});
    EXPECT_EQ(printer_->connectionCount(), 0u);
}

// 65536 bands do not fit yL yH; the printer would read 0 bands and take the data for
// commands, so nothing is sent.
TEST_F(LogoWindow, RefusesAPictureTallerThanTheBandCountField) {
    StartPrinter("127.60.1.10");
    // One dot wide to keep the file small. 65536 x 8 rows make 65536 bands, one more than two
    // bytes can hold.
    const std::string tall = WritePicture("tall.bmp", DecodedPicture(1, 65536 * 8));
    CLogoDialog window;
    ExpectDownloadRefused(&window, tall);
}

TEST_F(LogoWindow, PrintWithCutSendsThreeBlocks) {
    StartPrinter("127.60.1.6");
    CLogoDialog window;
    // No picture is written for this test: printing refers to the logo already stored in the
    // printer and needs no file.
    Click(&window, 1016);
    EXPECT_EQ(Shown(&window, 1107), "Print Bitmap command  send successful");
    EXPECT_TRUE(Find<QWidget>(&window, 1016)->isEnabled());
    auto blocks = Received(3);
    ASSERT_EQ(blocks.size(), 3u);
    // In 1C 70 01 30 the last byte is the size mode, 30 for normal size. The command, the feed and
    // the cut arrive as separate blocks, in that order.
    EXPECT_EQ(blocks[0], Hex("1B 40 1B 61 01 1D 54 1C 70 01 30 1B 40 00"));
    EXPECT_EQ(blocks[1], Hex("0A 0A 0A 0A 0A 0A 00"));
    EXPECT_EQ(blocks[2], Hex("1D 56 01 00 0A 0A 00"));
}

TEST_F(LogoWindow, PrintWithoutCutSendsTwoBlocksInTheHiddenSizeMode) {
    StartPrinter("127.60.1.7");
    CLogoDialog window;
    // The box is checked when the window opens, so one click clears it and the third block, the
    // cut, must be absent.
    Click(&window, 1024);  // clears "Cortar"
    Click(&window, 1039);  // double width and height
    IsChinese = true;
    Click(&window, 1016);
    EXPECT_EQ(Shown(&window, 1107), QString::fromUtf16(u"打印位图指令发送成功"));
    auto blocks = Received(2);
    ASSERT_EQ(blocks.size(), 2u);
    // Differs from the normal print only in the size mode, 33 instead of 30.
    EXPECT_EQ(blocks[0], Hex("1B 40 1B 61 01 1D 54 1C 70 01 33 1B 40 00"));
    EXPECT_EQ(blocks[1], Hex("0A 0A 0A 0A 0A 0A 00"));
}

TEST_F(LogoWindow, FailedPrintSendsNoFeedAndReportsTheLinkFailure) {
    StartPrinter("127.60.1.8", LoopbackPrinter::Mode::Refuse);
    CLogoDialog window;
    Click(&window, 1016);
    EXPECT_EQ(Shown(&window, 1107), QString::fromStdU16String(StatusText()));
    EXPECT_NE(Shown(&window, 1107), "Print Bitmap command  send successful");
    // The refused first block ends the print; a feed or cut sent after it would only move paper
    // for a logo that was not printed.
    EXPECT_EQ(printer_->connectionCount(), 0u);
}

TEST_F(LogoWindow, EraseSendsTheBlankLogo) {
    StartPrinter("127.60.1.9");
    CLogoDialog window;
    Click(&window, 1017);
    EXPECT_EQ(Shown(&window, 1107), "Clear success!");
    IsChinese = true;
    Click(&window, 1017);
    EXPECT_EQ(Shown(&window, 1107), QString::fromUtf16(u"清除成功"));
    auto blocks = Received(2);
    ASSERT_EQ(blocks.size(), 2u);
    // A logo of one byte by one band whose eight data bytes are zero, so the stored logo is
    // replaced by an 8 x 8 blank.
    EXPECT_EQ(blocks[0], Hex("1C 71 01 01 00 01 00 00 00 00 00 00 00 00 00"));
    // The language changes the report but not the bytes.
    EXPECT_EQ(blocks[1], blocks[0]);
}

TEST_F(LogoWindow, HiddenButtonOpensTheMultipleLogoWindow) {
    CLogoDialog window;
    QString opened;
    // The callback inspects the window while it is open. If another kind of window appears, the
    // cast gives null, the title stays empty and the check below fails.
    EXPECT_TRUE(ClickOpening(&window, 1020, [&opened](QWidget *modal) {
        if (auto *multiple = qobject_cast<CDlgMultFlashDown *>(modal)) {
            opened = multiple->windowTitle();
        }
    }));
    EXPECT_EQ(opened, "multNvlogoDown");
}

}  // namespace
