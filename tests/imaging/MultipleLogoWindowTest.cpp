/*
 * Checks the window that stores several logos in one go. Each slot has a choose button and a path
 * field, and button 1246 sends the filled slots as one header block with the image count, followed
 * by one block per image. The count must match the images that follow, so the tests empty slots,
 * leave gaps and remove a file to see that it does or that nothing is sent. Results are reported
 * in message boxes, which each test takes from the queue.
 */
#include "imaging/CDlgMultFlashDown.h"
#include "tests/imaging/PictureWindowFixture.h"

#include <QLabel>

#include <filesystem>

namespace {

using MultipleLogoWindow = PictureWindowTest;

TEST_F(MultipleLogoWindow, LabelsFollowTheLanguageAtOpening) {
    // Built before the language changes and the second window after it, so each carries the texts
    // of its own opening.
    CDlgMultFlashDown english;
    EXPECT_EQ(english.windowTitle(), "multNvlogoDown");
    EXPECT_EQ(Find<QLabel>(&english, 1228)->text(), " The First bmp");
    EXPECT_EQ(Find<QLabel>(&english, 1245)->text(), " The Sixth bmp");
    EXPECT_EQ(Find<QAbstractButton>(&english, 1246)->text(), "DownLoad");
    IsChinese = true;
    CDlgMultFlashDown chinese;
    EXPECT_EQ(Find<QLabel>(&chinese, 1236)->text(), QString::fromUtf16(u"第三个图片"));
    EXPECT_EQ(Find<QAbstractButton>(&chinese, 1246)->text(), QString::fromUtf16(u"下载"));
}

TEST_F(MultipleLogoWindow, SlotsOneAndThreeGoOutAsTwoImages) {
    StartPrinter("127.60.4.1");
    const std::string first = WritePicture("first.bmp", Pattern(8, 8));
    const std::string third = WritePicture("third.bmp", Pattern(100, 50));
    CDlgMultFlashDown window;
    Choose(&window, 1230, first);
    // The second slot between these two stays empty; the sender has to skip it rather than stop at
    // it or count it.
    Choose(&window, 1235, third);
    auto requests = FileDialog::takeRequests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(requests[0].directory.isEmpty());
    EXPECT_EQ(Shown(&window, 1229), QString::fromStdString(first));
    Click(&window, 1246);
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{"download suceess"});
    auto blocks = Received(3);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0], Hex("1C 71 02"));
    // Each image starts with its own size, one byte across and one band down here, followed
    // directly by the data without the extra bytes that end a single-logo block.
    EXPECT_EQ(blocks[1], Concat(Hex("01 00 01 00"), PackColumnBands(Pattern(8, 8)).data));
    // 4 bytes of size and 13 x 7 x 8 = 728 bytes for 100 x 50 dots.
    EXPECT_EQ(blocks[2].size(), 4u + 728u);
    EXPECT_EQ(blocks[2], Concat(Hex("0D 00 07 00"), PackColumnBands(Pattern(100, 50)).data));
}

TEST_F(MultipleLogoWindow, NoSlotSendsNothing) {
    StartPrinter("127.60.4.2");
    CDlgMultFlashDown window;
    Click(&window, 1246);
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{"please select a picture!"});
    EXPECT_EQ(printer_->connectionCount(), 0u);
}

TEST_F(MultipleLogoWindow, CancellingEmptiesTheSlotAndOneImageFewerGoesOut) {
    StartPrinter("127.60.4.3");
    const std::string picture = WritePicture("p.bmp", Pattern(8, 8));
    CDlgMultFlashDown window;
    Choose(&window, 1230, picture);
    Choose(&window, 1232, picture);
    // An empty name is a cancelled dialog. Unlike in the single-logo window, cancelling here drops
    // the earlier choice.
    Choose(&window, 1232, "");
    EXPECT_TRUE(Shown(&window, 1231).isEmpty());
    Click(&window, 1246);
    auto blocks = Received(2);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0], Hex("1C 71 01"));
}

// Every picture is looked at before the count goes out: a count announced without all
// its images would make the printer take the next commands for picture data.
TEST_F(MultipleLogoWindow, VanishedFileStopsBeforeAnyByte) {
    StartPrinter("127.60.4.4");
    const std::string a = WritePicture("a.bmp", Pattern(8, 8));
    const std::string b = WritePicture("b.bmp", Pattern(8, 8));
    const std::string c = WritePicture("c.bmp", Pattern(8, 8));
    CDlgMultFlashDown window;
    Choose(&window, 1230, a);
    Choose(&window, 1232, b);
    Choose(&window, 1235, c);
    // Removed after it was chosen, so only a check at sending time can notice. It is the middle of
    // three pictures: a sender that checked each file just before its image would already have
    // sent the header and the first one.
    std::filesystem::remove(b);
    Click(&window, 1246);
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{"file is not exist!"});
    EXPECT_EQ(printer_->connectionCount(), 0u);
}

TEST_F(MultipleLogoWindow, FailedHeaderShowsTheLinkFailure) {
    StartPrinter("127.60.4.5", LoopbackPrinter::Mode::Refuse);
    const std::string picture = WritePicture("p.bmp", Pattern(8, 8));
    CDlgMultFlashDown window;
    Choose(&window, 1241, picture);
    Click(&window, 1246);
    const QStringList shown = MessageBox::takeShownTexts();
    // One message only: after the refused header no image is tried, so there is no second failure
    // and no success text.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QString::fromStdU16String(StatusText()));
    EXPECT_NE(shown[0], "download suceess");
}

}  // namespace
