/*
 * Works a window that sends a picture to a network printer as a raster block, reaching its
 * controls by number and comparing the bytes that arrive. A printing test starts the printer,
 * builds the window, opens a picture file, selects a print width and clicks print, in that order.
 * Refusals are judged by the message shown and by the printer having seen no connection, so a
 * printer is started there too. Taking the shown messages also removes them, so a later comparison
 * covers just what came since.
 */
#include "imaging/CDlg1d76.h"
#include "imaging/PicturePreview.h"
#include "tests/imaging/PictureWindowFixture.h"

#include <QComboBox>

#include <fstream>
#include <ostream>

namespace {

class RasterPrintWindow : public PictureWindowTest {
  protected:
    static void Open(QWidget *window, const std::string &path) { Choose(window, 1259, path); }
    static void SelectWidth(QWidget *window, int position) {
        Find<QComboBox>(window, 1263)->setCurrentIndex(position);
    }
    // Prints at the width of position: one GS v 0 block reaches the printer, its header
    // and then the rows of the picture printed.
    void ExpectPrinted(QWidget *window, int position, const std::string &header,
                       const DecodedPicture &printed) {
        // The window opens with no width selected and refuses to print in that state, so the
        // selection has to come before the click.
        SelectWidth(window, position);
        Click(window, 1261);
        auto blocks = Received(1);
        // Guards the index below. A failed ASSERT leaves only this helper, so the calling test
        // would still run its remaining lines.
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0], Concat(Hex(header), PackRowRaster(printed).data));
    }
};

TEST_F(RasterPrintWindow, OpensEmptyWithNoWidthSelected) {
    CDlg1d76 window;
    EXPECT_EQ(window.windowTitle(), "1D 76 print");
    auto *widths = Find<QComboBox>(&window, 1263);
    // Qt gives -1 for a combo box with no current item, so the user has to choose a width.
    EXPECT_EQ(widths->currentIndex(), -1);
    ASSERT_EQ(widths->count(), 4);
    EXPECT_EQ(widths->itemText(0), "58(48mm/384dot)");
    EXPECT_EQ(widths->itemText(3), "80(80mm/640dot)");
    EXPECT_TRUE(Shown(&window, 1260).isEmpty());
    EXPECT_TRUE(MessageBox::takeShownTexts().isEmpty());
}

TEST_F(RasterPrintWindow, PrintsA384By100PictureInOneBlock) {
    StartPrinter("127.60.5.1");
    const std::string picture = WritePicture("header.bmp", Pattern(384, 100));
    CDlg1d76 window;
    Open(&window, picture);
    auto requests = FileDialog::takeRequests();
    ASSERT_EQ(requests.size(), 1);
    // The file dialog is asked to start in the sample folder; only the end of the path is
    // compared, as the start depends on where the program's data lies.
    EXPECT_TRUE(requests[0].directory.endsWith("/Logo_Sample"));
    EXPECT_EQ(Shown(&window, 1260),
              QString::fromUtf16(u"BMP: ") + QString::fromStdString(picture) +
                  QString::fromUtf16(u"  Width：384  Height：100  Size(bytes)：4992,Max size is "
                                     u"32k bytes"));
    EXPECT_EQ(Find<PicturePreviewBox>(&window, 1106)->size(), QSize(384, 100));
    SelectWidth(&window, 0);
    Click(&window, 1261);
    // After printing, control 1260 shows the link's status text in place of the picture line
    // checked above.
    EXPECT_EQ(Shown(&window, 1260), QString::fromStdU16String(StatusText()));
    auto blocks = Received(1);
    ASSERT_EQ(blocks.size(), 1u);
    // 384 dots at 8 per byte make 48 bytes a row; 48 * 100 rows = 4800 data bytes, plus the 8
    // header bytes.
    ASSERT_EQ(blocks[0].size(), 4808u);
    // The last four bytes are two counts, low byte first: 30 00 is 48 bytes per row and 64 00 is
    // 100 rows.
    EXPECT_EQ(Block(blocks[0].begin(), blocks[0].begin() + 8), Hex("1D 76 30 00 30 00 64 00"));
    EXPECT_EQ(blocks[0],
              Concat(Hex("1D 76 30 00 30 00 64 00"), PackRowRaster(Pattern(384, 100)).data));
}

TEST_F(RasterPrintWindow, WiderPictureGoesOutAtItsOwnWidth) {
    StartPrinter("127.60.5.2");
    CDlg1d76 window;
    Open(&window, WritePicture("wide.bmp", Pattern(400, 10)));
    // The selected width is a minimum, not a crop or a scale: 400 dots pass at position 0 (384)
    // and go out as 50 bytes a row, 32 00 in the header, with 10 rows as 0A 00.
    ExpectPrinted(&window, 0, "1D 76 30 00 32 00 0A 00", Pattern(400, 10));
}

struct NarrowCase {
    const char *name;
    // Picture width in dots, chosen below the width that the position stands for.
    uint32_t width;
    // Index into the width list: 0 is 384 dots and 3 is 640.
    int position;
};

// The case's name, not its bytes: a byte dump would read the padding between fields.
void PrintTo(const NarrowCase &c, std::ostream *out) {
    *out << c.name;
}

// The base fixture is not parameterised, so the parameter interface is added beside it; TEST_P
// needs both.
class RasterWidthRefusal : public RasterPrintWindow,
                           public ::testing::WithParamInterface<NarrowCase> {};

TEST_P(RasterWidthRefusal, PictureNarrowerThanThePrintWidthIsRefused) {
    // Gives each case a printer address of its own, ending in 1 for position 0 and 4 for position
    // 3.
    StartPrinter(std::string("127.60.6.") + std::to_string(GetParam().position + 1));
    CDlg1d76 window;
    Open(&window, WritePicture("narrow.bmp", Pattern(GetParam().width, 4)));
    SelectWidth(&window, GetParam().position);
    Click(&window, 1261);
    EXPECT_EQ(MessageBox::takeShownTexts(),
              QStringList{"Bitmap`s width is lower than Printer`s PrintWidth !"});
    EXPECT_EQ(StatusText(), u"Bitmap`s width is lower than Printer`s PrintWidth !");
    EXPECT_EQ(printer_->connectionCount(), 0u);
}

// 383 is one dot short of 384, the tightest refusal; 600 would pass at position 0 and fails only
// against 640, which shows that the selected entry is what counts.
INSTANTIATE_TEST_SUITE_P(Widths, RasterWidthRefusal,
                         ::testing::Values(NarrowCase{"W383On384", 383, 0},
                                           NarrowCase{"W600On640", 600, 3}),
                         [](const auto &info) { return std::string(info.param.name); });

// With both width and picture absent, the width message alone appears, so the width is checked
// first.
TEST_F(RasterPrintWindow, NoWidthSelectedIsReportedEvenWithoutAPicture) {
    StartPrinter("127.60.5.3");
    CDlg1d76 window;
    Click(&window, 1261);
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{"Please Select Printer`s PrintWidth!"});
    // The language is looked up at the click: the window built before the switch now answers in
    // Chinese.
    IsChinese = true;
    Click(&window, 1261);
    EXPECT_EQ(MessageBox::takeShownTexts(),
              QStringList{QString::fromUtf16(u"请选择打印机打印宽度")});
    EXPECT_EQ(printer_->connectionCount(), 0u);
}

TEST_F(RasterPrintWindow, EmptyPicturePathAsksForABitmap) {
    StartPrinter("127.60.5.4");
    CDlg1d76 window;
    SelectWidth(&window, 1);
    Click(&window, 1261);
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{"Please open the bitmap!"});
    EXPECT_EQ(printer_->connectionCount(), 0u);
}

TEST_F(RasterPrintWindow, UndecodablePictureIsRefusedAsDamaged) {
    StartPrinter("127.60.5.5");
    std::ofstream(folder_.file("broken.bmp")) << "garbage";
    CDlg1d76 window;
    Open(&window, folder_.file("broken.bmp"));
    // Taking this message here keeps it out of the comparison after the print click.
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{"Load Bitmap Fail!"});
    SelectWidth(&window, 0);
    // The failed load does not clear the path, so the print gets as far as decoding the file and
    // reports the damage instead of asking for a bitmap.
    Click(&window, 1261);
    EXPECT_EQ(MessageBox::takeShownTexts(),
              QStringList{"The picture is damaged or incomplete, nothing was sent!"});
    EXPECT_EQ(printer_->connectionCount(), 0u);
}

// Each print reads the file again; the preview keeps what it showed.
TEST_F(RasterPrintWindow, FileChangedAfterOpeningIsPrintedInItsNewState) {
    StartPrinter("127.60.5.7");
    CDlg1d76 window;
    Open(&window, WritePicture("changing.bmp", DecodedPicture(384, 2)));
    // The new picture differs in width and height, so a stale copy would show in the header: 392
    // dots are 49 bytes, 31 00, with 3 rows. It is also wide enough for the 384 selected.
    WritePicture("changing.bmp", Pattern(392, 3));
    ExpectPrinted(&window, 0, "1D 76 30 00 31 00 03 00", Pattern(392, 3));
    EXPECT_EQ(Find<PicturePreviewBox>(&window, 1106)->size(), QSize(384, 2));
}

// A PNG is not previewed but is printed.
TEST_F(RasterPrintWindow, PngIsPrintedThoughNotPreviewed) {
    StartPrinter("127.60.5.6");
    CDlg1d76 window;
    Open(&window, WritePicture("wide.png", Pattern(512, 3), "PNG"));
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{"Load Bitmap Fail!"});
    EXPECT_TRUE(Find<PicturePreviewBox>(&window, 1106)->picture().isNull());
    // 512 dots are 64 bytes a row, 40 00. The load message concerns the preview and does not block
    // printing.
    ExpectPrinted(&window, 1, "1D 76 30 00 40 00 03 00", Pattern(512, 3));
}

}  // namespace
