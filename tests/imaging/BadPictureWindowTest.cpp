// Every picture window against the files a technician really has: each bad one gives its
// message and no byte reaches the printer; each valid one prints its own dots, the same
// bytes each time.
#include "imaging/CDlg1d76.h"
#include "imaging/CDlgMultFlashDown.h"
#include "imaging/CDlgNvlogo2.h"
#include "imaging/CLogoDialog.h"
#include "tests/imaging/BadPictureFiles.h"
#include "tests/imaging/PictureWindowFixture.h"

#include <QComboBox>

#include <functional>
#include <memory>

namespace {

// One row of the window table: how to open a window, which buttons to press in it and what a send
// must then produce. The test body holds no window-specific branch, so another picture window
// needs only another row here.
struct PictureWindow {
    const char *name;
    std::function<std::unique_ptr<QDialog>()> open;
    int chooseButton;
    int sendButton;
    // The blocks one send of a valid picture gives; nothing for one the window refuses.
    std::function<std::optional<std::vector<Block>>(const DecodedPicture &)> blocks;
    // What the window says after a send that went out.
    QStringList sentTexts;
};

std::vector<PictureWindow> PictureWindows() {
    return {
        {"Logo",
         [] { return std::make_unique<CLogoDialog>(); },
         1014,
         1015,
         [](const DecodedPicture &p) {
             // The result is dereferenced without a check, so this runs only for a picture that
             // yields a block. The test calls it only when the file case carries a decoded
             // picture.
             return std::optional{std::vector<Block>{*LogoDownloadBlock(PackColumnBands(p))}};
         },
         {}},
        {"NvGraphics",
         [] { return std::make_unique<CDlgNvlogo2>(); },
         1014,
         1015,
         [](const DecodedPicture &p) {
             // 48 and 48 are the two key codes the window is expected to show at opening; no code
             // here changes them, so the block must carry them.
             return std::optional{
                 std::vector<Block>{*NvGraphicsDownloadBlock(PackRowRaster(p), 48, 48)}};
         },
         {}},
        {"MultipleLogos",
         [] { return std::make_unique<CDlgMultFlashDown>(); },
         1230,
         1246,
         [](const DecodedPicture &p) {
             // Button 1230 fills a single slot, so the count is 1 and one send gives two blocks:
             // the header, then the image.
             return std::optional{
                 std::vector<Block>{MultiLogoHeader(1), *MultiLogoImageBlock(PackColumnBands(p))}};
         },
         {"download suceess"}},
        // Printed at the first width, 384 dots; a narrower picture is refused.
        {"Raster",
         [] {
             auto window = std::make_unique<CDlg1d76>();
             // The combo box is found by its object name and used without a null check, so a
             // renamed control crashes here instead of failing an expectation.
             window->findChild<QComboBox *>("1263")->setCurrentIndex(0);
             return window;
         },
         1259,
         1261,
         [](const DecodedPicture &p) -> std::optional<std::vector<Block>> {
             // A decoded picture of 383 dots gives no blocks and one of 384 does. The empty result
             // makes the test expect the width message instead of data.
             if (p.width < 384) {
                 return std::nullopt;
             }
             return std::vector<Block>{*RasterPrintBlock(PackRowRaster(p))};
         },
         {}},
    };
}

// The parameter is a pair of indices, window first and file second, not the rows themselves,
// because the rows hold functions. Both index the tables below, which come from the same functions
// that gave the ranges.
class PictureFileThroughWindow : public PictureWindowTest,
                                 public ::testing::WithParamInterface<std::tuple<size_t, size_t>> {
  protected:
    const PictureWindow &Window() const { return windows_[std::get<0>(GetParam())]; }
    const PictureFileCase &File() const { return files_[std::get<1>(GetParam())]; }

    std::vector<PictureWindow> windows_ = PictureWindows();
    std::vector<PictureFileCase> files_ = PictureFileCases();
};

TEST_P(PictureFileThroughWindow, IsRefusedWithItsMessageOrPrintedTheSameEachTime) {
    // Both indices go into the loopback address, so each combination has its own: window 2 with
    // file 0 listens on 127.114.12.1.
    StartPrinter("127.114." + std::to_string(10 + std::get<0>(GetParam())) + "." +
                 std::to_string(1 + std::get<1>(GetParam())));
    const std::string path = folder_.file("picture.bmp");
    WriteBytes(path, File().bytes());
    auto window = Window().open();
    Choose(window.get(), Window().chooseButton, path);
    MessageBox::takeShownTexts();  // the preview's own report

    // Empty for two different reasons: the file has no valid picture, or it has one that this
    // window refuses. The branch below tells them apart by File().printed.
    const auto expected = File().printed ? Window().blocks(*File().printed) : std::nullopt;
    Click(window.get(), Window().sendButton);
    const QStringList shown = MessageBox::takeShownTexts();
    // Checked before the branch, so the send button must be usable again after a refusal as well
    // as after a send.
    EXPECT_TRUE(Find<QWidget>(window.get(), Window().sendButton)->isEnabled());
    if (!expected) {
        const QString message =
            File().printed ? QString("Bitmap`s width is lower than Printer`s PrintWidth !")
                           : QString::fromStdU16String(File().reason + u", nothing was sent!");
        EXPECT_EQ(shown, QStringList{message});
        EXPECT_EQ(QString::fromStdU16String(StatusText()), message);
        // No connection at all is the proof that no byte went out.
        EXPECT_EQ(printer_->connectionCount(), 0u);
        return;
    }
    EXPECT_EQ(shown, Window().sentTexts);
    // The window is left as it is between the two sends, so anything the first send changed in it
    // would show up in the second.
    Click(window.get(), Window().sendButton);
    const std::vector<Block> blocks = Received(2 * expected->size());
    ASSERT_EQ(blocks.size(), 2 * expected->size());
    for (size_t i = 0; i < expected->size(); ++i) {
        EXPECT_EQ(blocks[i], (*expected)[i]) << "block " << i;
        // The second send starts at expected->size(): with two blocks per send, blocks[2] is
        // compared with blocks[0] and blocks[3] with blocks[1].
        EXPECT_EQ(blocks[expected->size() + i], blocks[i]) << "second send, block " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, PictureFileThroughWindow,
                         ::testing::Combine(::testing::Range(size_t(0), PictureWindows().size()),
                                            ::testing::Range(size_t(0), PictureFileCases().size())),
                         [](const auto &info) {
                             return std::string(PictureWindows()[std::get<0>(info.param)].name) +
                                    PictureFileCases()[std::get<1>(info.param)].name;
                         });

}  // namespace
