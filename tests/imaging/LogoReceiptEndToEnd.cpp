/*
 * Runs the real logo window against a virtual printer and compares the rendered receipt with the
 * source picture. SetUp starts the printer on a thread of its own and points the link settings at
 * it. The test then stores the logo, prints it, closes the port and waits for the receipt files.
 * Since the receipt may place the logo anywhere, its dark bounds are found first and the dots are
 * compared relative to them. TearDown has to stop the printer and join its thread before the
 * printer is destroyed.
 */
#include "imaging/CLogoDialog.h"
#include "tests/imaging/PictureWindowFixture.h"
#include "tools/virtual-printer/VirtualPrinter.h"
#include "tools/virtual-printer/render/ReceiptRenderer.h"

#include <QImage>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

// A logo stored with the logo window and printed from it shows on the virtual
// printer's receipt dot for dot.
class LogoReceipt : public PictureWindowTest {
  protected:
    void SetUp() override {
        PictureWindowTest::SetUp();
        vprinter::RendererOptions renderOptions;
        renderOptions.outDir = folder_.file("receipts");
        std::string error;
        auto renderer = vprinter::ReceiptRenderer::Create(renderOptions, error);
        ASSERT_NE(renderer, nullptr) << error;
        vprinter::Options options;
        options.bindAddress = "127.60.9.1";
        options.printPort = 9100;
        options.statusPort = vprinter::kPortOff;
        options.discoveryPort = vprinter::kPortOff;
        virtualPrinter_ = std::make_unique<vprinter::VirtualPrinter>(options, std::move(renderer));
        // Start must succeed before the thread runs and before printPort() is read below. A failed
        // assertion leaves SetUp here with no thread started.
        ASSERT_EQ(virtualPrinter_->Start(), "");
        running_ = std::thread([this] { virtualPrinter_->Run(); });
        ChangeLinkSettings([this](LinkState &link) {
            link.portKind = PortKind::NET;
            link.panelPrinterIp = link.printerIp = 0x7F3C0901;  // 127.60.9.1
            link.printerPort = uint16_t(virtualPrinter_->printPort());
        });
    }

    void TearDown() override {
        // Not joinable when SetUp ended early; Stop and join are then skipped.
        if (running_.joinable()) {
            virtualPrinter_->Stop();
            running_.join();
        }
        // Only after the join, because the thread runs inside this object.
        virtualPrinter_.reset();
        PictureWindowTest::TearDown();
    }

    // The transcript is written after the picture, so once it is there the receipt is.
    QImage WaitForReceipt() {
        const std::string transcript = folder_.file("receipts/receipt-001.txt");
        // Up to 400 waits of 50 ms, about 20 seconds. On a timeout the image below fails to load
        // and is null, which the test asserts against.
        for (int i = 0; i < 400 && !std::filesystem::exists(transcript); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return QImage(QString::fromStdString(folder_.file("receipts/receipt-001.png")));
    }

    std::unique_ptr<vprinter::VirtualPrinter> virtualPrinter_;
    std::thread running_;
};

// Smallest rectangle around the pixels with a grey value below 128. It starts as a null rectangle,
// and uniting that with the first dark pixel gives just that pixel; an image without dark pixels
// returns it unchanged.
QRect DarkBounds(const QImage &image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

TEST_F(LogoReceipt, DownloadedLogoIsPrintedDotForDot) {
    // A frame with a diagonal: its dark bounds are the whole picture.
    DecodedPicture logo(40, 20);
    for (uint32_t x = 0; x < 40; ++x) {
        logo.Set(x, 0, Rgb{0, 0, 0});
        logo.Set(x, 19, Rgb{0, 0, 0});
        // Halving x takes the diagonal from corner to corner: x = 39 gives row 19, the last one.
        logo.Set(x, x / 2, Rgb{0, 0, 0});
    }
    for (uint32_t y = 0; y < 20; ++y) {
        logo.Set(0, y, Rgb{0, 0, 0});
        logo.Set(39, y, Rgb{0, 0, 0});
    }
    // Written before the window is created, because the window takes its default picture when it
    // opens.
    WritePicture("myTitle/bitmap11.bmp", logo);
    CLogoDialog window;
    Click(&window, 1015);
    Click(&window, 1016);
    ClosePort(PortKind::NET);

    const QImage receipt = WaitForReceipt();
    ASSERT_FALSE(receipt.isNull());
    const QRect bounds = DarkBounds(receipt);
    // Fatal on purpose: with other bounds the offsets below would compare the wrong dots or read
    // outside the receipt.
    ASSERT_EQ(bounds.size(), QSize(40, 20));
    for (uint32_t y = 0; y < logo.height; ++y) {
        for (uint32_t x = 0; x < logo.width; ++x) {
            const bool dark =
                qGray(receipt.pixel(bounds.left() + int(x), bounds.top() + int(y))) < 128;
            const Rgb &c = logo.At(x, y);
            // White dots are compared too, so a stray dark dot inside the frame fails just like a
            // missing one.
            EXPECT_EQ(dark, IsDarkPixel(c.r, c.g, c.b)) << x << ", " << y;
        }
    }
}

}  // namespace
