// The picture commands against the virtual printer: pictures are decoded as the windows
// decode them and arrive in the blocks of the logo, multiple logo, NV graphics and raster
// windows.
#include "imaging/core/PictureCommands.h"
#include "tests/cli/CliFixture.h"
#include "tests/imaging/PictureFiles.h"
#include "tests/imaging/PictureTestData.h"

namespace {

class CliPictures : public CliTest {
  protected:
    // Writes the picture into the test's own folder and returns its path. A failed write is
    // recorded but the path is still returned, so the command that uses it runs all the same.
    std::string Picture(const std::string &name, const DecodedPicture &picture,
                        const char *format = "BMP") {
        std::string path = folder_.file(name);
        EXPECT_TRUE(WritePictureFile(path, picture, format)) << path;
        return path;
    }

    // Waits for as many bytes as the expected block has. A test that runs several commands passes
    // their blocks joined in the order of the runs, since all of them arrive in one stream.
    void ExpectReceived(const Block &expected) { EXPECT_EQ(Received(expected.size()), expected); }
};

TEST_F(CliPictures, OneLogoIsTheLogoWindowsDownload) {
    StartPrinter("127.117.5.1");
    const CliResult result =
        Cli({"logo", "download", Picture("grid.png", Pattern(100, 50), "PNG")});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    // The size fields count units of eight dots, rounded up: 100 dots across give 13 (0D 00) and
    // 50 dots down give 7 (07 00).
    ExpectReceived(Concat(Hex("1C 71 01 0D 00 07 00"), PackColumnBands(Pattern(100, 50)).data,
                          Hex("00 00 00")));
}

TEST_F(CliPictures, SeveralLogosAreTheMultipleLogoWindowsDownload) {
    StartPrinter("127.117.5.2");
    const std::string first = Picture("a.bmp", Pattern(8, 8));
    const std::string second = Picture("b.bmp", Pattern(100, 50));
    const CliResult result = Cli({"logo", "download", first, second});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "download suceess\n");
    // The count byte is 02, and each picture brings its own size fields: 01 00 01 00 for 8 by 8
    // dots, 0D 00 07 00 for 100 by 50. The three zero bytes that end the download of a single logo
    // are not expected here.
    ExpectReceived(Concat(Concat(Hex("1C 71 02 01 00 01 00"), PackColumnBands(Pattern(8, 8)).data),
                          Hex("0D 00 07 00"), PackColumnBands(Pattern(100, 50)).data));
}

// Every picture is looked at before the count goes out, so nothing does.
TEST_F(CliPictures, AMissingPictureAmongSeveralSendsNothing) {
    StartPrinter("127.117.5.3");
    const CliResult result =
        Cli({"logo", "download", Picture("a.bmp", Pattern(8, 8)), folder_.file("gone.bmp")});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, folder_.file("gone.bmp") + ": file is not exist!\n");
    // A later command that does send puts AA on the stream; had the refused download sent
    // anything, those bytes would stand before it.
    ASSERT_EQ(Cli({"hex", "AA"}).exitStatus, 0);
    ExpectReceived(Hex("AA"));
}

TEST_F(CliPictures, LogoPrintWithAndWithoutTheCut) {
    StartPrinter("127.117.5.4");
    ASSERT_EQ(Cli({"logo", "print"}).exitStatus, 0);
    const CliResult result = Cli({"logo", "print", "3", "--size", "double-width", "--no-cut"});
    EXPECT_EQ(result.out, "Print Bitmap command  send successful\n");
    // With no number or size given, logo 1 is printed with mode 30 and the cut, 1D 56 01 00, comes
    // after the feed. The second run asks for logo 3 with mode 31, and its part ends with the feed
    // because of --no-cut.
    ExpectReceived(Concat(Concat(Hex("1B 40 1B 61 01 1D 54 1C 70 01 30 1B 40 00"),
                                 Hex("0A 0A 0A 0A 0A 0A 00"), Hex("1D 56 01 00 0A 0A 00")),
                          Hex("1B 40 1B 61 01 1D 54 1C 70 03 31 1B 40 00"),
                          Hex("0A 0A 0A 0A 0A 0A 00")));
}

TEST_F(CliPictures, LogoEraseIsOneBlankImage) {
    StartPrinter("127.117.5.5");
    const CliResult result = Cli({"logo", "erase"});
    EXPECT_EQ(result.out, "Clear success!\n");
    // The sizes 01 00 01 00 make an image of 8 by 8 dots, so eight zero bytes of data follow and
    // nothing after them.
    ExpectReceived(Hex("1C 71 01 01 00 01 00 00 00 00 00 00 00 00 00"));
}

TEST_F(CliPictures, NvGraphicsDownloadPrintAndDelete) {
    StartPrinter("127.117.5.6");
    ASSERT_EQ(Cli({"nv-graphic", "download", Picture("grid.bmp", Pattern(100, 50))}).exitStatus, 0);
    ASSERT_EQ(Cli({"nv-graphic", "print", "--kc1", "126", "--size", "double-height"}).exitStatus,
              0);
    // The number 300 is 0x12C, and the block expected below carries its low byte, 2C. The success
    // text is expected in English even with --lang zh.
    const CliResult removed = Cli({"--lang", "zh", "nv-graphic", "delete", "--kc2", "300"});
    EXPECT_EQ(removed.out, "Clear success!\n");
    ASSERT_EQ(Cli({"nv-graphic", "delete-all"}).exitStatus, 0);
    // The length 95 02 is 661: 11 bytes of parameters from 30 43 up to 31, and 650 of data, 13
    // bytes for each of 50 rows. The width is given as 68 00, 104 dots, which is 100 rounded up to
    // whole bytes. The key codes 30 30 are the defaults, as none were given.
    Block expected = Concat(Hex("1D 38 4C 95 02 00 00 30 43 30 30 30 01 68 00 32 00 31"),
                            PackRowRaster(Pattern(100, 50)).data);
    expected = Concat(expected, Hex("1B 40 1B 61 01 1D 54 1D 28 4C 06 00 30 45 7E 30 01 02"),
                      Hex("0A 0A 0A 0A 0A 0A 00 1D 56 01 00 0A 0A 00"));
    // The single delete names the picture by its two key codes, 30 and 2C; delete-all carries the
    // letters CLR instead.
    expected =
        Concat(expected, Hex("1D 28 4C 04 00 30 42 30 2C"), Hex("1D 28 4C 05 00 30 41 43 4C 52"));
    ExpectReceived(expected);
}

TEST_F(CliPictures, RasterPrintsTheWholePictureAtItsOwnWidth) {
    StartPrinter("127.117.5.7");
    ASSERT_EQ(Cli({"raster", Picture("wide.bmp", Pattern(400, 10)), "--width", "384"}).exitStatus,
              0);
    ASSERT_EQ(Cli({"raster", Picture("exact.bmp", Pattern(640, 3)), "--width", "80(80mm/640dot)"})
                  .exitStatus,
              0);
    // The width field counts bytes: 400 dots are 50 (32 00), not the 48 that --width 384 would
    // give, and 640 dots are 80 (50 00). The rows follow as 0A 00 and 03 00.
    ExpectReceived(
        Concat(Hex("1D 76 30 00 32 00 0A 00"), PackRowRaster(Pattern(400, 10)).data,
               Concat(Hex("1D 76 30 00 50 00 03 00"), PackRowRaster(Pattern(640, 3)).data)));
}

TEST_F(CliPictures, RefusedPicturesSendNothing) {
    StartPrinter("127.117.5.8");
    // At 383 dots the picture is one dot short of the width asked for, the nearest case that must
    // be refused.
    const std::string narrowFile = Picture("narrow.bmp", Pattern(383, 4));
    const CliResult narrow = Cli({"raster", narrowFile, "--width", "384"});
    EXPECT_EQ(narrow.exitStatus, 1);
    EXPECT_EQ(narrow.err, narrowFile + ": Bitmap`s width is lower than Printer`s PrintWidth !\n");
    // Taller than the band count field of FS q can carry.
    const std::string tallFile = Picture("tall.bmp", DecodedPicture(1, 65536 * 8));
    const CliResult tall = Cli({"logo", "download", tallFile});
    EXPECT_EQ(tall.exitStatus, 1);
    EXPECT_EQ(
        tall.err,
        tallFile + ": Bitmap is too large for the command's size fields, nothing was sent!\n");
    ASSERT_EQ(Cli({"hex", "AA"}).exitStatus, 0);
    ExpectReceived(Hex("AA"));
}

}  // namespace
