/*
 * Checks the window that stores, prints and deletes NV graphics under a pair of key codes. Fields
 * 1217 and 1218 hold the codes as decimal text, and the same pair has to appear in the download,
 * print and delete commands. Download, print and delete are buttons 1015, 1016 and 1017, and the
 * hidden button 1227 deletes all graphics. The tests compare whole blocks received by a loopback
 * printer, and for refused keys or pictures they check that no connection was made. Where no
 * default picture is written, opening the window queues a load failure that has to be taken away
 * before messages are compared.
 */
#include "imaging/CDlgNvlogo2.h"
#include "imaging/PicturePreview.h"
#include "tests/imaging/PictureWindowFixture.h"

#include <fstream>
#include <ostream>

namespace {

class NvGraphicsWindow : public PictureWindowTest {
  protected:
    // 100 dots do not fill whole bytes, so the expected sizes also cover the padding at the end of
    // a row.
    void WriteDefaultPicture() { WritePicture("myTitle/bitmap11.bmp", Pattern(100, 50)); }
    static void SetKeyCode(QWidget *window, int id, const QString &text) {
        Find<QLineEdit>(window, id)->setText(text);
    }
};

TEST_F(NvGraphicsWindow, OpensWithTheDefaultPictureAndTheSizeNote) {
    WriteDefaultPicture();
    CDlgNvlogo2 window;
    EXPECT_EQ(window.windowTitle(), "New Nvlogo cmd(1d 28)");
    EXPECT_EQ(Shown(&window, 1107),
              QString::fromUtf16(u"BMP: myTitle/bitmap11.bmp  Width：100  Height：50  "
                                 u"Size(bytes)：700,Max size is 32k bytes"));
    EXPECT_EQ(Shown(&window, 1217), "48");
    EXPECT_EQ(Shown(&window, 1218), "48");
    EXPECT_TRUE(Find<QWidget>(&window, 1217)->isHidden());
    EXPECT_TRUE(Find<QWidget>(&window, 1227)->isHidden());
}

TEST_F(NvGraphicsWindow, DownloadsTheDefaultPictureUnderKey48And48) {
    StartPrinter("127.60.2.1");
    WriteDefaultPicture();
    CDlgNvlogo2 window;
    Click(&window, 1015);
    EXPECT_EQ(Shown(&window, 1107), QString::fromStdU16String(StatusText()));
    auto blocks = Received(1);
    ASSERT_EQ(blocks.size(), 1u);
    // 18 header bytes and 50 rows of 13 bytes, 650 in all.
    ASSERT_EQ(blocks[0].size(), 668u);
    // The length 95 02 00 00 is 661: the 650 data bytes and the 11 header bytes that follow it.
    // The width 68 00 is 104 dots, 100 rounded up to whole bytes, while the height 32 00 stays at
    // the real 50 rows.
    EXPECT_EQ(Block(blocks[0].begin(), blocks[0].begin() + 18),
              Hex("1D 38 4C 95 02 00 00 30 43 30 30 30 01 68 00 32 00 31"));
    EXPECT_EQ(blocks[0], *NvGraphicsDownloadBlock(PackRowRaster(Pattern(100, 50)), 48, 48));
}

TEST_F(NvGraphicsWindow, ChoosesFromTheSampleFolderWithTheChineseCaption) {
    StartPrinter("127.60.2.2");
    const std::string chosen = WritePicture("strip.bmp", Pattern(9, 9));
    CDlgNvlogo2 window;
    // Takes away the load failure of the absent default picture.
    MessageBox::takeShownTexts();
    IsChinese = true;
    Choose(&window, 1014, chosen);
    auto requests = FileDialog::takeRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].caption, QString::fromUtf16(u"打开文件"));
    EXPECT_EQ(requests[0].directory, QString::fromStdString(programFolder() + "/Logo_Sample"));
    // 9 dots need two bytes a row, so 9 rows give 18.
    EXPECT_EQ(
        Shown(&window, 1107),
        QString::fromUtf16(u"位图: ") + QString::fromStdString(chosen) +
            QString::fromUtf16(u"   宽度：9   高度：9   大小(bytes)：18,最大不能超过32K(bytes)"));
    Click(&window, 1015);
    auto blocks = Received(1);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0], *NvGraphicsDownloadBlock(PackRowRaster(Pattern(9, 9)), 48, 48));
}

// One pair of key codes as typed and as sent. The sent values count only when accepted is true;
// refused rows leave them 0. Each row has its own loopback address.
struct KeyCase {
    const char *name;
    const char *address;
    QString kc1;
    QString kc2;
    bool accepted;
    uint8_t sentKc1;
    uint8_t sentKc2;
};

// The case's name, not its bytes: a byte dump would read the padding between fields.
void PrintTo(const KeyCase &c, std::ostream *out) {
    *out << c.name;
}

class NvGraphicsKeyCodes : public NvGraphicsWindow,
                           public ::testing::WithParamInterface<KeyCase> {};

// Every row runs both download and print; a refused key sends nothing and shows the
// range message without an icon.
TEST_P(NvGraphicsKeyCodes, DownloadAndPrintCheckTheFirstKeyCode) {
    const auto &c = GetParam();
    StartPrinter(c.address);
    WritePicture("myTitle/bitmap11.bmp", Pattern(8, 8));
    CDlgNvlogo2 window;
    MessageBox::takeShownTexts();
    SetKeyCode(&window, 1217, c.kc1);
    SetKeyCode(&window, 1218, c.kc2);
    // Both buttons are clicked before anything is checked, so the counts below cover the two
    // together: two messages when refused, four blocks when accepted.
    Click(&window, 1015);
    Click(&window, 1016);
    if (!c.accepted) {
        EXPECT_EQ(MessageBox::takeShownTexts(),
                  QStringList({QString::fromUtf16(u"kc1 must be >=32，and <127"),
                               QString::fromUtf16(u"kc1 must be >=32，and <127")}));
        // The early return on a bad key must leave both buttons usable, so the user can correct
        // the code and try again.
        EXPECT_TRUE(Find<QWidget>(&window, 1015)->isEnabled());
        EXPECT_TRUE(Find<QWidget>(&window, 1016)->isEnabled());
        EXPECT_EQ(printer_->connectionCount(), 0u);
        return;
    }
    EXPECT_TRUE(MessageBox::takeShownTexts().isEmpty());
    // One block for the download and three for the print: command, feed and cut.
    auto blocks = Received(4);
    ASSERT_EQ(blocks.size(), 4u);
    // The length 13 hex is 19: 11 header bytes after it and 8 bytes for the 8 x 8 picture.
    EXPECT_EQ(blocks[0], Concat(Concat(Hex("1D 38 4C 13 00 00 00 30 43 30"), {c.sentKc1, c.sentKc2},
                                       Hex("01 08 00 08 00 31")),
                                PackRowRaster(Pattern(8, 8)).data));
    EXPECT_EQ(blocks[1], Concat(Hex("1B 40 1B 61 01 1D 54 1D 28 4C 06 00 30 45"),
                                {c.sentKc1, c.sentKc2}, Hex("01 01")));
}

// Rows on both sides of each limit: 31 and 127 are refused, 32 and 126 pass. The second code is
// not range checked but cut to its low byte, so 300 goes out as 300 - 256 = 44, or 2C.
INSTANTIATE_TEST_SUITE_P(
    Limits, NvGraphicsKeyCodes,
    ::testing::Values(KeyCase{"Below", "127.60.3.1", "31", "48", false, 0, 0},
                      KeyCase{"Lowest", "127.60.3.2", "32", "48", true, 0x20, 0x30},
                      KeyCase{"Highest", "127.60.3.3", "126", "48", true, 0x7E, 0x30},
                      KeyCase{"Above", "127.60.3.4", "127", "48", false, 0, 0},
                      KeyCase{"SecondKeyLowByte", "127.60.3.5", "48", "300", true, 0x30, 0x2C}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(NvGraphicsWindow, PrintInEachSizeModeWithAndWithoutCut) {
    StartPrinter("127.60.2.3");
    CDlgNvlogo2 window;
    Click(&window, 1005);  // double width
    Click(&window, 1016);
    EXPECT_EQ(Shown(&window, 1107), "Print Bitmap command  send successful");
    Click(&window, 1024);  // no cut
    // Double height replaces the double width chosen earlier instead of adding to it: the last two
    // bytes go from 02 01 to 01 02, not to 02 02.
    Click(&window, 1006);  // double height
    Click(&window, 1016);
    // Three blocks from the first print, which cuts, and two from the second, which does not.
    auto blocks = Received(5);
    ASSERT_EQ(blocks.size(), 5u);
    EXPECT_EQ(blocks[0], Hex("1B 40 1B 61 01 1D 54 1D 28 4C 06 00 30 45 30 30 02 01"));
    EXPECT_EQ(blocks[1], Hex("0A 0A 0A 0A 0A 0A 00"));
    EXPECT_EQ(blocks[2], Hex("1D 56 01 00 0A 0A 00"));
    EXPECT_EQ(blocks[3], Hex("1B 40 1B 61 01 1D 54 1D 28 4C 06 00 30 45 30 30 01 02"));
    EXPECT_EQ(blocks[4], Hex("0A 0A 0A 0A 0A 0A 00"));
}

TEST_F(NvGraphicsWindow, DeleteOneReportsInEnglishEvenWithChineseTexts) {
    StartPrinter("127.60.2.4");
    CDlgNvlogo2 window;
    IsChinese = true;
    Click(&window, 1017);
    EXPECT_EQ(Shown(&window, 1107), "Clear success!");
    auto blocks = Received(1);
    ASSERT_EQ(blocks.size(), 1u);
    // The last two bytes are the default key 48 and 48, so only that graphic is deleted.
    EXPECT_EQ(blocks[0], Hex("1D 28 4C 04 00 30 42 30 30"));
}

TEST_F(NvGraphicsWindow, DeleteOneFailureIsEnglishToo) {
    StartPrinter("127.60.2.5", LoopbackPrinter::Mode::Refuse);
    CDlgNvlogo2 window;
    IsChinese = true;
    Click(&window, 1017);
    // The window has its own text for a failed delete instead of showing the status text of the
    // link.
    EXPECT_EQ(Shown(&window, 1107), "Clear failure!");
}

TEST_F(NvGraphicsWindow, HiddenDeleteAllReportsInTheChosenLanguage) {
    StartPrinter("127.60.2.6");
    CDlgNvlogo2 window;
    IsChinese = true;
    // The click reaches the button although it is hidden, so its command and report can be tested
    // without making it visible.
    Click(&window, 1227);
    EXPECT_EQ(Shown(&window, 1107), QString::fromUtf16(u"清除成功"));
    auto blocks = Received(1);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0], Hex("1D 28 4C 05 00 30 41 43 4C 52"));
}

// An empty picture would define an NV graphic without dots; nothing is sent.
TEST_F(NvGraphicsWindow, UndecodablePictureIsRefused) {
    StartPrinter("127.60.2.7");
    // Starts with the letters of a real bitmap file but ends before a usable header, so looking at
    // the first two bytes alone would not be enough to refuse it.
    std::ofstream(folder_.file("broken.bmp")) << "BM but nothing more";
    CDlgNvlogo2 window;
    Choose(&window, 1014, folder_.file("broken.bmp"));
    // Takes away what opening the window and previewing the broken file reported, so that only the
    // refusal of the send is compared.
    MessageBox::takeShownTexts();
    Click(&window, 1015);
    EXPECT_EQ(MessageBox::takeShownTexts(),
              QStringList{"The picture is damaged or incomplete, nothing was sent!"});
    EXPECT_EQ(printer_->connectionCount(), 0u);
}

// 65536 rows do not fit yL yH: the printer would read a height of 0 and take the
// picture's data for commands, so nothing is sent.
TEST_F(NvGraphicsWindow, RefusesAPictureTallerThanTheHeightField) {
    StartPrinter("127.60.2.8");
    // One row more than the largest two-byte value, 65535. Height is counted in rows here, so
    // 65536 of them are enough, where the single-logo window counts bands and needs eight times as
    // many.
    const std::string tall = WritePicture("tall.bmp", DecodedPicture(1, 65536));
    CDlgNvlogo2 window;
    ExpectDownloadRefused(&window, tall);
}

}  // namespace
