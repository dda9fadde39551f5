// The QR window's print read back from paper: the virtual printer interprets the four
// blocks and draws the symbol, which must decode to the text typed.

#include "config/qr/CBarCodeDialog.h"

#include "controls/MessageBox.h"
#include "link/Link.h"
#include "link/Settings.h"
#include "tests/config/qr/QrTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tools/virtual-printer/VirtualPrinter.h"
#include "tools/virtual-printer/render/ReceiptRenderer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Runs a virtual printer on a thread of its own and points the network link at it. The window
// prints over the link, and the test reads the picture that the printer leaves in paperFolder_.
class BarCodeRenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetSettingsFolder(folder_.path());
        MessageBox::takeShownTexts();
        std::filesystem::create_directory(paperFolder_);

        vprinter::Options options;
        options.bindAddress = "127.50.2.1";
        options.printPort = 9100;
        options.statusPort = vprinter::kPortOff;
        options.discoveryPort = vprinter::kPortOff;
        std::string error;
        auto paper = vprinter::MakeReceiptRenderer(paperFolder_, &error);
        // A failed assertion here skips the test body, but TearDown still runs, which is why it
        // checks printer_ and serving_ before using them.
        ASSERT_NE(paper, nullptr) << error;
        printer_ = std::make_unique<vprinter::VirtualPrinter>(options, std::move(paper));
        ASSERT_EQ(printer_->Start(), "");
        // The thread reaches printer_ through the fixture, so it has to be joined before the
        // fixture goes away.
        serving_ = std::thread([this] { printer_->Run(); });

        ChangeLinkSettings([](LinkState &link) {
            link.portKind = PortKind::NET;
            link.panelPrinterIp = 0x7F320201;  // 127.50.2.1
            link.printerIp = 0x7F320201;
            link.printerPort = 9100;
        });
    }
    // Stop comes before join, because join waits for Run to return. A std::thread that is still
    // joinable when destroyed ends the program, so the join cannot be left out.
    void TearDown() override {
        CloseAllPorts();
        if (printer_) {
            printer_->Stop();
        }
        if (serving_.joinable()) {
            serving_.join();
        }
    }

    // The first receipt is complete once its transcript is there.
    bool waitForReceipt() const {
        // The receipt is made on another thread, so the file is polled every 20 ms. After 30
        // seconds the wait gives up, and the test fails instead of hanging.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!std::filesystem::exists(paperFolder_ + "/receipt-001.txt")) {
            if (std::chrono::steady_clock::now() > limit) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // The paper has no margin at its left edge; a white border gives the reader the
    // quiet zone a real receipt has around it.
    std::string receiptWithBorder() const {
        const QImage receipt(QString::fromStdString(paperFolder_ + "/receipt-001.png"));
        QImage framed(receipt.width() + 80, receipt.height() + 80, QImage::Format_RGB32);
        framed.fill(Qt::white);
        // The painter is a temporary that ends with this statement, so the drawing is finished
        // before the image is saved. The 80 extra pixels leave 40 on each side.
        QPainter(&framed).drawImage(40, 40, receipt);
        const std::string path = folder_.file("framed.png");
        framed.save(QString::fromStdString(path));
        return path;
    }

    // Declared first because paperFolder_ is built from it, and members are initialised in the
    // order of declaration.
    TempFolder folder_;
    std::string paperFolder_ = folder_.file("paper");
    std::unique_ptr<vprinter::VirtualPrinter> printer_;
    std::thread serving_;
};

TEST_F(BarCodeRenderTest, PrintedSymbolDecodesToTheText) {
    CBarCodeDialog dialog;
    const QString text = QStringLiteral("KORVEX QR no papel 2026");
    dialog.findChild<QPlainTextEdit *>("1020")->setPlainText(text);
    dialog.findChild<QComboBox *>("1007")->setCurrentIndex(2);
    dialog.findChild<QComboBox *>("1008")->setCurrentIndex(5);
    dialog.findChild<QCheckBox *>("1024")->setChecked(true);
    // Changing the text and the lists can bring up messages of the preview. Dropping them leaves
    // the check below with those of the print alone.
    MessageBox::takeShownTexts();

    dialog.findChild<QPushButton *>("1015")->click();

    EXPECT_TRUE(MessageBox::takeShownTexts().isEmpty());
    ASSERT_TRUE(waitForReceipt());
    EXPECT_EQ(DecodeWithZbar(receiptWithBorder()), text.toStdString());
}

}  // namespace
