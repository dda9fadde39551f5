// Every picture command against the files the picture windows are tested with: korvex-cli
// decodes through the same door, so each bad file is refused with the windows' message
// after its name and sends nothing, and each valid one arrives in the window's blocks.
#include "imaging/core/PictureCommands.h"
#include "tests/cli/CliFixture.h"
#include "link/Conversions.h"
#include "tests/imaging/BadPictureFiles.h"

#include <sys/stat.h>

#include <functional>
#include <tuple>

namespace {

// Pairs a command line with the bytes it should deliver. The expected bytes are built from the
// decoded picture by the block functions, so the table holds no byte dumps.
struct PictureCommand {
    const char *name;
    std::function<std::vector<std::string>(const std::string &path)> arguments;
    // The bytes of a valid picture; nothing for one the command refuses.
    std::function<std::optional<Block>(const DecodedPicture &)> bytes;
};

std::vector<PictureCommand> PictureCommands() {
    return {
        {"Logo",
         [](const std::string &path) {
             return std::vector<std::string>{"logo", "download", path};
         },
         [](const DecodedPicture &p) { return LogoDownloadBlock(PackColumnBands(p)); }},
        {"MultipleLogos",
         [](const std::string &path) {
             // The same file is named twice, so the expected bytes are a header for 2 pictures
             // followed by the same image block two times.
             return std::vector<std::string>{"logo", "download", path, path};
         },
         [](const DecodedPicture &p) {
             const Block image = *MultiLogoImageBlock(PackColumnBands(p));
             return std::optional{Concat(MultiLogoHeader(2), image, image)};
         }},
        {"NvGraphics",
         [](const std::string &path) {
             return std::vector<std::string>{"nv-graphic", "download", path};
         },
         [](const DecodedPicture &p) { return NvGraphicsDownloadBlock(PackRowRaster(p), 48, 48); }},
        {"Raster",
         [](const std::string &path) {
             return std::vector<std::string>{"raster", path, "--width", "384"};
         },
         [](const DecodedPicture &p) -> std::optional<Block> {
             // The command is run with --width 384: a picture 383 wide is refused, one of exactly
             // 384 is printed.
             if (p.width < 384) {
                 return std::nullopt;
             }
             return RasterPrintBlock(PackRowRaster(p));
         }},
    };
}

// The parameters are two indexes, command first and file second. The lists they point into are
// built anew for each test.
class CliPictureFile : public CliTest,
                       public ::testing::WithParamInterface<std::tuple<size_t, size_t>> {
  protected:
    const PictureCommand &Command() const { return commands_[std::get<0>(GetParam())]; }
    const PictureFileCase &File() const { return files_[std::get<1>(GetParam())]; }

    std::vector<PictureCommand> commands_ = PictureCommands();
    std::vector<PictureFileCase> files_ = PictureFileCases();
};

TEST_P(CliPictureFile, IsRefusedWithTheWindowsMessageOrSentInTheirBlocks) {
    // Gives each pair its own loopback address, so that no two cases share a printer: command 2
    // with file 4 listens on 127.117.82.5.
    StartPrinter("127.117.8" + std::to_string(std::get<0>(GetParam())) + "." +
                 std::to_string(1 + std::get<1>(GetParam())));
    const std::string path = folder_.file("picture.bmp");
    WriteBytes(path, File().bytes());
    // Empty in two cases: the file does not decode, so printed holds nothing, or it decodes and
    // the command refuses the picture.
    const auto expected = File().printed ? Command().bytes(*File().printed) : std::nullopt;
    const CliResult result = Cli(Command().arguments(path));
    if (expected) {
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        EXPECT_EQ(Received(expected->size()), *expected);
        return;
    }
    // A refusal of a file that did decode can only be about its width, as Raster is the one
    // command whose bytes may be empty by choice. Otherwise the file's own reason is expected.
    const std::string message = File().printed
                                    ? "Bitmap`s width is lower than Printer`s PrintWidth !"
                                    : ToUtf8(File().reason) + ", nothing was sent!";
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, path + ": " + message + "\n");
    // Silence cannot be waited for, so a known byte is sent after the refusal. Had the refused
    // command sent the start of a picture, that would be found in place of AA.
    ASSERT_EQ(Cli({"hex", "AA"}).exitStatus, 0);
    EXPECT_EQ(Received(1), Hex("AA"));
}

// Both ranges take their length from the lists, so a new command or file is covered without a
// change here. The test name joins the two names.
INSTANTIATE_TEST_SUITE_P(Files, CliPictureFile,
                         ::testing::Combine(::testing::Range(size_t(0), PictureCommands().size()),
                                            ::testing::Range(size_t(0), PictureFileCases().size())),
                         [](const auto &info) {
                             return std::string(PictureCommands()[std::get<0>(info.param)].name) +
                                    PictureFileCases()[std::get<1>(info.param)].name;
                         });

// A device or a FIFO is no picture; the FIFO has no writer, so reading it would never end.
TEST_F(CliTest, APathThatIsNoRegularFileIsNoPicture) {
    StartPrinter("127.117.8.200");
    const std::string fifo = folder_.file("picture.bmp");
    // The FIFO bears a picture's name, so a check of the file ending alone would let it through.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // An endless device, a FIFO without writer and a folder must all be turned away before any
    // reading starts.
    for (const std::string &path : {std::string("/dev/zero"), fifo, folder_.path()}) {
        const CliResult result = Cli({"logo", "download", path});
        EXPECT_EQ(result.exitStatus, 1) << path;
        EXPECT_EQ(result.err,
                  path + ": The chosen path is not a regular file, nothing was sent!\n");
    }
    // Sent once after all three refusals, to show that none of them left bytes at the printer.
    ASSERT_EQ(Cli({"hex", "AA"}).exitStatus, 0);
    EXPECT_EQ(Received(1), Hex("AA"));
}

}  // namespace
