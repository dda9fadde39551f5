// From the main window's button 1022 to a print: a printer in a subnet the computer does
// not have is found, given an address of the computer's subnet by SAVE, moves to it, and
// the main window's test print reaches it there. The computer and the printer live in
// network namespaces this test makes (removed with it); the addresses below exist only
// inside them.
#include "tests/app/MainWindowFixture.h"

#include "app/WindowOpeners.h"
#include "controls/MessageBox.h"
#include "net/CDlgAutoIp.h"
#include "net/IpAddressField.h"
#include "tests/net/support/PrinterNetwork.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QTimer>

namespace {

constexpr uint32_t kComputer = 0xC0000201;        // 192.0.2.1/24
constexpr uint32_t kForeignPrinter = 0xCB007109;  // 203.0.113.9/24
constexpr uint32_t kNewAddress = 0xC00002C8;      // 192.0.2.200

class MainAutoIpTest : public MainWindowTest {
  protected:
    // Search, take the one printer's addresses, give it the new one and save.
    void SaveFromTheWindow(CDlgAutoIp *dialog) {
        auto *list = dialog->findChild<QListWidget *>("1249");
        dialog->findChild<QAbstractButton *>("1248")->click();
        ASSERT_TRUE(WaitUntil([&] { return list->count() == 1; }));
        const QPoint at = list->visualItemRect(list->item(0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(dialog->findChild<IpAddressField *>("1253")->address(), kForeignPrinter);
        dialog->findChild<IpAddressField *>("1253")->setAddress(kNewAddress);
        dialog->findChild<IpAddressField *>("1254")->setAddress(0xFFFFFF00);
        dialog->findChild<IpAddressField *>("1255")->setAddress(kComputer);
        dialog->findChild<QAbstractButton *>("1250")->click();
        saved_ = true;
    }

    PrinterNetwork network_;
    bool saved_ = false;
};

TEST_F(MainAutoIpTest, APrinterGivenAnAddressBySaveIsPrintedToThere) {
    if (!network_.error().empty()) {
        GTEST_SKIP() << network_.error();
    }
    ASSERT_TRUE(network_.AddBridge("korvexbr0", kComputer, 24)) << network_.error();
    PrinterNetwork::Printer foreign{"korvexbr0", kForeignPrinter, 24, PrinterNetwork::MacFor(7)};
    foreign.applyAddress = true;
    ASSERT_TRUE(network_.AddPrinters({foreign})) << network_.error();
    vprinter::VirtualPrinter &printer = network_.printer(0);

    RegisterWindowOpeners();
    Open();
    // The window is worked while it runs modally; it is closed whatever happens.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<CDlgAutoIp *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        SaveFromTheWindow(dialog);
        dialog->close();
    });
    Click(1022);
    ASSERT_TRUE(saved_);
    EXPECT_TRUE(MessageBox::takeShownTexts().isEmpty());
    ASSERT_TRUE(WaitUntil([&] {
        return printer.State().network.ip == std::array<uint8_t, 4>{192, 0, 2, 200};
    }));

    Find<QLineEdit>(1011)->setText("192.0.2.200");
    Click(1031);
    const std::string expected =
        "Quvra Inform\xA0tica, sua melhor op\x87\x84o em\r\n\r\nImpressoras T\x82rmicas do "
        "mercado!\r\n\r\nVisite nosso site e conhe\x87\x61 a linha\r\n\r\ncompleta de produtos "
        "Quvra.\r\n";
    ASSERT_TRUE(
        printer.WaitForReceived(vprinter::kPrintStream, expected.size(), std::chrono::seconds(20)))
        << StatusLine().toStdString();
    const std::vector<uint8_t> received = printer.Captured(vprinter::kPrintStream);
    EXPECT_EQ(std::string(received.begin(), received.end()), expected);
    EXPECT_TRUE(StatusLine().startsWith("Network send data successfully"));
}

}  // namespace
