/*
 * Follows a picture from a file on disk to decoded pixels, and from there to the preview box and
 * its information line. Most tests write a small picture into the fixture's folder, load it, and
 * compare either exact colours or the packed one-bit raster, where a dark pixel is a set bit.
 * Refused files are checked by the problem reported, by the absence of pixels and by the message
 * texts collected since they were last taken. The remaining tests cover where sample pictures are
 * looked for, the file chooser and the record of the open logo window.
 */
#include "imaging/OpenLogoWindow.h"
#include "imaging/PicturePreview.h"
#include "tests/imaging/PictureWindowFixture.h"

#include <QDialog>
#include <QImageWriter>
#include <QPainter>

#include <filesystem>
#include <fstream>

namespace {

class PictureLoading : public PictureWindowTest {
  protected:
    // The format is passed explicitly, so it does not depend on the extension in the name. The
    // check is an EXPECT because an ASSERT needs a function that returns void.
    std::string SaveImage(const std::string &name, const QImage &image, const char *format) {
        std::string path = folder_.file(name);
        EXPECT_TRUE(image.save(QString::fromStdString(path), format)) << path;
        return path;
    }
};

TEST_F(PictureLoading, DecodesABmpPixelForPixel) {
    const std::string path = WritePicture("p.bmp", Pattern(13, 5));
    DecodedPicture picture = DecodePicture(QString::fromStdString(path)).picture;
    ASSERT_EQ(picture.width, 13u);
    ASSERT_EQ(picture.height, 5u);
    // Thirteen pixels do not fill whole bytes, so the end of each row is covered too. The raster
    // only tells dark from blank, which is why one pixel's full colour is checked afterwards.
    EXPECT_EQ(PackRowRaster(picture).data, PackRowRaster(Pattern(13, 5)).data);
    const Rgb corner = picture.At(1, 0);
    EXPECT_EQ((std::array<int, 3>{corner.r, corner.g, corner.b}),
              (std::array<int, 3>{255, 255, 255}));
}

TEST_F(PictureLoading, ResolvesPaletteEntriesToTheirColours) {
    QImage indexed(2, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(255, 255, 0), qRgb(0, 255, 255)});
    indexed.setPixel(0, 0, 0);  // yellow: dark
    indexed.setPixel(1, 0, 1);  // cyan: blank
    DecodedPicture picture =
        DecodePicture(QString::fromStdString(SaveImage("pal.bmp", indexed, "BMP"))).picture;
    // A refused file gives a picture of width 0, so the size is asserted before the pixels are
    // used.
    ASSERT_EQ(picture.width, 2u);
    // The first pixel goes to the highest bit and unused bits stay 0: dark then blank is 1000
    // 0000, or 80.
    EXPECT_EQ(PackRowRaster(picture).data, Hex("80"));
}

TEST_F(PictureLoading, IgnoresTransparency) {
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));        // transparent black: dark
    image.setPixel(1, 0, qRgba(255, 255, 255, 0));  // transparent white: blank
    DecodedPicture picture =
        DecodePicture(QString::fromStdString(SaveImage("t.png", image, "PNG"))).picture;
    ASSERT_EQ(picture.width, 2u);
    // The expected byte tells the possible treatments apart: blending over white would leave both
    // pixels blank and give 00, blending over black would make both dark and give C0. Only the
    // plain colours give 80.
    EXPECT_EQ(PackRowRaster(picture).data, Hex("80"));
}

TEST_F(PictureLoading, ReadsJpegToo) {
    // JPEG comes as an optional Qt plugin. The writer is asked because the test has to produce its
    // own file; the skip also leaves the test.
    if (!QImageWriter::supportedImageFormats().contains("jpeg")) {
        GTEST_SKIP() << "no JPEG support in this Qt";
    }
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(Qt::black);
    DecodedPicture picture =
        DecodePicture(QString::fromStdString(SaveImage("b.jpg", image, "JPEG"))).picture;
    ASSERT_EQ(picture.width, 16u);
    // Sixteen pixels are 2 bytes a row, times 8 rows is 16 bytes. A uniform black picture is used
    // because JPEG is lossy and sharp edges could change neighbouring pixels.
    EXPECT_EQ(PackRowRaster(picture).data, Block(16, 0xFF));
}

TEST_F(PictureLoading, UnreadableOrMissingFileIsRefusedWithoutPixels) {
    // The text starts with the BMP signature, so the file looks like a bitmap until its header is
    // read. The temporary stream closes at the end of the statement, so the text is on disk before
    // decoding.
    std::ofstream(folder_.file("junk.bmp")) << "BM not really";
    // The last two paths exist but are not regular files. Reading /dev/zero to its end would not
    // finish, so such a path has to be turned away before its content is read.
    const struct {
        std::string path;
        PictureProblem problem;
    } cases[] = {{folder_.file("junk.bmp"), PictureProblem::Damaged},
                 {folder_.file("missing.bmp"), PictureProblem::Missing},
                 {folder_.path(), PictureProblem::NotAFile},
                 {"/dev/zero", PictureProblem::NotAFile}};
    for (const auto &c : cases) {
        const DecodeResult result = DecodePicture(QString::fromStdString(c.path));
        EXPECT_EQ(result.problem, c.problem) << c.path;
        EXPECT_EQ(result.picture.width, 0u) << c.path;
        EXPECT_TRUE(result.picture.pixels.empty()) << c.path;
    }
}

// A JPEG cut short is filled in by its reader without a word; the door sees that the
// end marker never came.
TEST_F(PictureLoading, TruncatedJpegIsRefused) {
    if (!QImageWriter::supportedImageFormats().contains("jpeg")) {
        GTEST_SKIP() << "no JPEG support in this Qt";
    }
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::white);
    const std::string path = SaveImage("cut.jpg", image, "JPEG");
    // The whole file must decode first; otherwise the refusal below could have a cause other than
    // the cut.
    ASSERT_TRUE(DecodePicture(QString::fromStdString(path)).ok());
    // A JPEG closes with a two-byte end marker, so dropping 10 bytes removes it together with the
    // data just before it.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 10);
    EXPECT_EQ(DecodePicture(QString::fromStdString(path)).problem, PictureProblem::Damaged);
}

// The preview box keeps its top-left corner, takes the picture's size and shows the
// picture 1 : 1 in its own colours from that corner.
TEST_F(PictureLoading, PreviewIsPaintedOneToOneFromTheTopLeftCorner) {
    QImage image(3, 2, QImage::Format_RGB32);
    // Red and green sit in opposite corners of a blue picture, so a flipped, shifted or stretched
    // drawing, or swapped red and blue channels, changes at least one of the pixels read below.
    image.fill(qRgb(0, 0, 255));
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(2, 1, qRgb(0, 255, 0));
    const std::string path = SaveImage("c.bmp", image, "BMP");
    QDialog window;
    // The dialog is the parent and deletes the box and the line when it goes out of scope.
    auto *box = new PicturePreviewBox(&window);
    box->setGeometry(17, 23, 200, 100);
    auto *status = new QLineEdit(&window);
    ASSERT_TRUE(LoadPicturePreview(&window, box, status, QString::fromStdString(path), false));
    EXPECT_EQ(box->geometry(), QRect(17, 23, 3, 2));
    // grab renders the widget into a pixmap, so the window does not have to be shown.
    const QImage shown = box->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(3, 2));
    EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(1, 0), qRgb(0, 0, 255));
    EXPECT_EQ(shown.pixel(2, 1), qRgb(0, 255, 0));
}

TEST_F(PictureLoading, PaintingDrawsThePictureOneToOneAndLeavesTheRestOfTheBox) {
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(1, 0, qRgb(0, 0, 255));
    QImage box(4, 3, QImage::Format_RGB32);
    box.fill(qRgb(0, 255, 0));
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter painter(&box);
        PaintPicturePreview(painter, picture);
    }
    EXPECT_EQ(box.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(box.pixel(1, 0), qRgb(0, 0, 255));
    // The picture covers only 2 x 1 of the 4 x 3 box; the first pixels to its right and below it
    // must still be green.
    EXPECT_EQ(box.pixel(2, 0), qRgb(0, 255, 0));
    EXPECT_EQ(box.pixel(0, 1), qRgb(0, 255, 0));
}

// A failed preview releases the earlier picture but keeps the information line.
TEST_F(PictureLoading, FailedPreviewEmptiesTheBoxAndKeepsTheLine) {
    const std::string good = WritePicture("good.bmp", Pattern(4, 4));
    const std::string png = WritePicture("other.png", Pattern(4, 4), "PNG");
    const std::string disguised = folder_.file("disguised.bmp");
    // PNG content under a bitmap name: the file must be refused for what it holds, not just for
    // its extension.
    std::filesystem::copy_file(png, disguised);
    QDialog window;
    auto *box = new PicturePreviewBox(&window);
    auto *status = new QLineEdit(&window);
    ASSERT_TRUE(LoadPicturePreview(&window, box, status, QString::fromStdString(good), true));
    const QString line = status->text();
    const std::u16string statusText = StatusText();
    // The first pass has to release the good picture. By the second the box is already empty, so
    // that pass shows that the disguised file puts nothing into it.
    for (const std::string &path : {png, disguised}) {
        EXPECT_FALSE(LoadPicturePreview(&window, box, status, QString::fromStdString(path), true));
        EXPECT_TRUE(box->picture().isNull());
        EXPECT_EQ(status->text(), line);
        EXPECT_EQ(StatusText(), statusText);
    }
    IsChinese = true;
    LoadPicturePreview(&window, box, status, QString::fromStdString(png), true);
    // Taking the texts returns them in the order shown: one for each of the two English failures
    // in the loop, then the one shown after IsChinese was set.
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList({"Load Bitmap Fail!", "Load Bitmap Fail!",
                                                         QString::fromUtf16(u"加载位图失败")}));
}

// An 8-bit run-length BMP of 16384 x 16384 whose data ends at once: a file of a few
// bytes that would decode to 256 MB. The size is refused from the header, before any
// pixel is allocated, and the box says why.
TEST_F(PictureLoading, PreviewRefusesABmpPastTheMostPixelsAndSaysItsSize) {
    const Block bmp =
        Hex("42 4D 40 00 00 00 00 00 00 00 3E 00 00 00 "                    // file header
            "28 00 00 00 00 40 00 00 00 40 00 00 01 00 08 00 01 00 00 00 "  // 16384 x 16384, RLE8
            "02 00 00 00 13 0B 00 00 13 0B 00 00 02 00 00 00 02 00 00 00 "
            "00 00 00 00 FF FF FF 00 "  // palette: black, white
            "00 01");                   // end of the picture
    const std::string path = folder_.file("long.bmp");
    // Binary mode keeps the bytes unchanged on every platform, and the temporary stream is closed
    // before the file is loaded.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bmp.data()), std::streamsize(bmp.size()));
    QDialog window;
    auto *box = new PicturePreviewBox(&window);
    auto *status = new QLineEdit(&window);
    status->setText("before");
    EXPECT_FALSE(LoadPicturePreview(&window, box, status, QString::fromStdString(path), false));
    // 16384 x 16384 is 268435456 pixels, four times the 67108864 named in the message.
    EXPECT_EQ(MessageBox::takeShownTexts(),
              QStringList{QString::fromUtf16(
                  u"Load Bitmap Fail!\nThe picture is 16384 × 16384 pixels, more than the "
                  u"67108864 pixels (64 megapixels) a receipt picture may have")});
    EXPECT_TRUE(box->picture().isNull());
    EXPECT_EQ(status->text(), "before");
}

TEST_F(PictureLoading, SizeFigureOf200By16Is600) {
    const std::string path = WritePicture("wide.bmp", DecodedPicture(200, 16));
    QDialog window;
    auto *box = new PicturePreviewBox(&window);
    auto *status = new QLineEdit(&window);
    ASSERT_TRUE(LoadPicturePreview(&window, box, status, QString::fromStdString(path), false));
    // Only the end of the line is compared, with its two leading spaces and full-width colon. The
    // figure is not the 400 that 200 x 16 / 8 would give.
    EXPECT_TRUE(status->text().endsWith(QString::fromUtf16(u"  Size(bytes)：600")))
        << status->text().toStdString();
}

// An installed copy keeps the samples in share/korvex beside its bin/; a build or an
// unpacked copy beside the program, which wins; the working folder's default picture
// comes first of all.
TEST_F(PictureLoading, SamplesAreFoundBesideTheProgramElseInTheInstalledLayout) {
    // The three steps add places in rising order of preference and remove nothing, so each later
    // result shows that the new place wins over those still present.
    const std::string installed = folder_.file("program/share/korvex");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(installed + "/Logo_Sample")));
    WritePicture("program/share/korvex/myTitle/bitmap11.bmp", Pattern(3, 3));
    EXPECT_EQ(PictureSampleFolder().toStdString(), installed + "/Logo_Sample");
    EXPECT_EQ(DefaultPicturePath().toStdString(), installed + "/myTitle/bitmap11.bmp");

    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(programFolder() + "/Logo_Sample")));
    WritePicture("program/bin/myTitle/bitmap11.bmp", Pattern(3, 3));
    EXPECT_EQ(PictureSampleFolder().toStdString(), programFolder() + "/Logo_Sample");
    EXPECT_EQ(DefaultPicturePath().toStdString(), programFolder() + "/myTitle/bitmap11.bmp");

    // This one is found through the working folder and comes back as the relative path, unlike the
    // full paths above.
    WritePicture("myTitle/bitmap11.bmp", Pattern(3, 3));
    EXPECT_EQ(DefaultPicturePath(), "myTitle/bitmap11.bmp");
}

// The build draws the sample pictures among the program's files.
TEST_F(PictureLoading, TheBuildDrawsTheSamplePictures) {
    // This must come before the lookups below: both the sample folder and the default picture in
    // the table are resolved from the build's program folder.
    ProgramFolderFor build(kBuildProgramFolder);
    const QString folder = PictureSampleFolder();
    EXPECT_EQ(folder.toStdString(), std::string(kBuildProgramFolder) + "/Logo_Sample");
    const struct {
        QString path;
        uint32_t width;
        uint32_t height;
    } samples[] = {
        {DefaultPicturePath(), 256, 64},
        {folder + "/receipt_header_384.bmp", 384, 104},
        {folder + "/pattern_8x8.bmp", 8, 8},
        {folder + "/pattern_100x50.bmp", 100, 50},
    };
    for (const auto &sample : samples) {
        DecodedPicture picture = DecodePicture(sample.path).picture;
        EXPECT_EQ(picture.width, sample.width) << sample.path.toStdString();
        EXPECT_EQ(picture.height, sample.height) << sample.path.toStdString();
    }
    DecodedPicture board = DecodePicture(folder + "/pattern_8x8.bmp").picture;
    // AA is 1010 1010 and 55 is 0101 0101, so the rows alternate into a checkerboard whose
    // top-left pixel is dark.
    EXPECT_EQ(PackRowRaster(board).data, Hex("AA 55 AA 55 AA 55 AA 55"));
}

TEST_F(PictureLoading, ChosenFileComesBackAsAFullPath) {
    WritePicture("rel.bmp", Pattern(1, 1));
    // The name is set beforehand as the answer to the next file dialog, so no real dialog waits
    // for a user.
    FileDialog::setNextFileName("rel.bmp");  // relative to the working directory
    auto chosen = ChoosePictureFile(nullptr, "/somewhere");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, QString::fromStdString(folder_.file("rel.bmp")));
    EXPECT_EQ(FileDialog::takeRequests()[0].directory, "/somewhere");
    // An empty name is what Qt's file dialog returns on cancel; the chooser must then give no path
    // at all.
    FileDialog::setNextFileName(QString());
    EXPECT_FALSE(ChoosePictureFile(nullptr));
}

TEST_F(PictureLoading, OpenLogoWindowRecordForgetsAClosedWindow) {
    // The record outlives a single test, so this also requires that nothing run earlier in the
    // same process left a window in it.
    EXPECT_EQ(OpenLogoWindow(), nullptr);
    {
        QDialog window;
        // The record is not cleared by hand: destroying the dialog at the end of the block must be
        // enough, or the last check would get a pointer to a dead window.
        SetOpenLogoWindow(&window);
        EXPECT_EQ(OpenLogoWindow(), &window);
    }
    EXPECT_EQ(OpenLogoWindow(), nullptr);
}

}  // namespace
