// The main window's quick tests printed on the virtual printer's paper roll over its
// TCP print port: what the technician would read off the receipt.
#include "tests/app/MainWindowFixture.h"

#include "tools/virtual-printer/VirtualPrinter.h"
#include "tools/virtual-printer/render/ReceiptRenderer.h"

#include <QImage>

#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// Each case starts a virtual printer on a loopback address, writes that address into the settings,
// opens the main window and clicks one button. The printer runs on its own thread and writes the
// receipt into a temporary folder. The test knows the result only from the files there, so it
// waits for the transcript to appear.
struct QuickTest {
    const char *name;
    // Each case has its own loopback address, so both can listen on port 9100 without competing
    // for one socket.
    const char *address;
    int button;
    // Only the start of the transcript is compared; whatever follows it is free.
    const char *transcriptStart;
};

void PrintTo(const QuickTest &c, std::ostream *os) {
    *os << c.name;
}

class MainWindowReceiptTest : public MainWindowTest,
                              public ::testing::WithParamInterface<QuickTest> {
  protected:
    void SetUp() override {
        paperFolder_ = link_.folder().file("paper");
        vprinter::RendererOptions paperOptions;
        paperOptions.outDir = paperFolder_;
        std::string error;
        auto paper = vprinter::ReceiptRenderer::Create(paperOptions, error);
        ASSERT_NE(paper, nullptr) << error;
        vprinter::Options options;
        options.bindAddress = GetParam().address;
        options.printPort = 9100;
        options.statusPort = vprinter::kPortOff;
        options.discoveryPort = vprinter::kPortOff;
        // The end of the connection's job ends the receipt.
        options.idleMilliseconds = 200;
        printer_ = std::make_unique<vprinter::VirtualPrinter>(options, std::move(paper));
        // Start returns an error text, empty on success. A failure ends SetUp here, before the
        // thread exists.
        ASSERT_EQ(printer_->Start(), "");
        serving_ = std::thread([this] { printer_->Run(); });
        WriteSettings("Printer Address", "IP", GetParam().address);
    }

    void TearDown() override {
        // TearDown also runs after a failed SetUp, when printer_ may still be null; a joinable
        // thread proves that it is set. Stop comes first because join waits for Run to return.
        if (serving_.joinable()) {
            printer_->Stop();
            serving_.join();
        }
    }

    std::string Transcript() {
        const std::filesystem::path text = std::filesystem::path(paperFolder_) / "receipt-001.txt";
        // A timeout fails the test but does not leave the function; the missing file then reads as
        // an empty string.
        EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(text); }));
        std::ifstream in(text, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }

    std::string paperFolder_;
    std::unique_ptr<vprinter::VirtualPrinter> printer_;
    std::thread serving_;
};

TEST_P(MainWindowReceiptTest, ButtonPrintsItsReceipt) {
    Open();
    Click(GetParam().button);
    const std::string transcript = Transcript();
    EXPECT_TRUE(transcript.starts_with(GetParam().transcriptStart)) << transcript;
    const QImage picture(QString::fromStdString(paperFolder_ + "/receipt-001.png"));
    // A picture that could not be loaded has width 0, so this check catches that too.
    EXPECT_EQ(picture.width(), vprinter::kDefaultPaperDots);
}

INSTANTIATE_TEST_SUITE_P(
    Paper, MainWindowReceiptTest,
    ::testing::Values(
        // The welcome text of the content box, in code page 860, accents and all.
        QuickTest{"TestPrint", "127.70.1.1", 1031,
                  "Quvra Informática, sua melhor opção em\n\nImpressoras Térmicas do mercado!\n\n"
                  "Visite nosso site e conheça a linha\n\ncompleta de produtos Quvra.\n"},
        QuickTest{"SelfTest", "127.70.1.2", 1028, "SELF-TEST\n\nCode page: 3\n"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
