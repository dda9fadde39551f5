// The automatic-IP window on a network of the test's own: the computer and every virtual
// printer in network namespaces this test makes (removed with it), so the window runs
// with its real endpoints, 0.0.0.0:9000 and 255.255.255.255 out of every interface. The
// addresses below exist only inside those namespaces.
#include "net/CDlgAutoIp.h"

#include "controls/MessageBox.h"
#include "net/IpAddressField.h"
#include "tests/net/support/PrinterNetwork.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FreshLink.h"
#include "tests/support/WindowTestHelpers.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr uint32_t kComputer = 0xC0000201;        // 192.0.2.1/24 on the first bridge
constexpr uint32_t kFirstPrinter = 0xC000020A;    // 192.0.2.10, .11, ...
constexpr uint32_t kSecondComputer = 0xC6336401;  // 198.51.100.1/24 on the second bridge
constexpr uint32_t kSecondPrinter = 0xC6336407;   // 198.51.100.7
constexpr uint32_t kForeignPrinter = 0xCB007109;  // 203.0.113.9/24, a subnet the computer lacks
constexpr size_t kPrinters = 20;

// Gives the test two bridges and 22 printers. Indices 0 to 19 are on the first bridge, 20 is on
// the second, and 21 is on the first bridge with an address outside its subnet. The test derives
// each printer's expected address from this order, so the order of the pushes in SetUp matters.
class AutoIpNamespace : public ::testing::Test, protected WindowTestHelpers {
  protected:
    void SetUp() override {
        MessageBox::takeShownTexts();
        // Where the namespaces cannot be made the test is skipped, not failed; the macro returns
        // from SetUp, so no bridge is attempted.
        if (!network_.error().empty()) {
            GTEST_SKIP() << network_.error();
        }
        ASSERT_TRUE(network_.AddBridge("korvexbr0", kComputer, 24)) << network_.error();
        ASSERT_TRUE(network_.AddBridge("korvexbr1", kSecondComputer, 24)) << network_.error();
        std::vector<PrinterNetwork::Printer> printers;
        for (uint32_t i = 0; i < kPrinters; ++i) {
            printers.push_back({"korvexbr0", kFirstPrinter + i, 24, PrinterNetwork::MacFor(i)});
        }
        // The numbers 100 and 200 keep these two MACs apart from those made for 0 to 19, since
        // rows are looked up by MAC.
        printers.push_back({"korvexbr1", kSecondPrinter, 24, PrinterNetwork::MacFor(100)});
        printers.push_back({"korvexbr0", kForeignPrinter, 24, PrinterNetwork::MacFor(200)});
        ASSERT_TRUE(network_.AddPrinters(printers)) << network_.error();
    }

    static QListWidget *List(QWidget *window) { return Find<QListWidget>(window, 1249); }

    static int RowOf(QWidget *window, const std::array<uint8_t, 6> &mac) {
        const auto found =
            List(window)->findItems(QString::fromStdString(MacText(mac)), Qt::MatchExactly);
        // Gives -1 for a MAC that is not listed, which the test uses as its sign of a missing
        // printer.
        return found.isEmpty() ? -1 : List(window)->row(found.first());
    }

    static void DoubleClick(QWidget *window, int row) {
        QListWidget *list = List(window);
        // With 22 entries the row may lie outside the visible part, and the click position is
        // measured in the viewport, so the row is scrolled into view first.
        list->scrollToItem(list->item(row));
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    static uint32_t HostOrder(const std::array<uint8_t, 4> &a) {
        // The bytes are widened before the shift because a uint8_t is promoted to a signed int,
        // which cannot hold 192 << 24. The bytes 192, 0, 2, 115 give 0xC0000273.
        return uint32_t{a[0]} << 24 | uint32_t{a[1]} << 16 | uint32_t{a[2]} << 8 | a[3];
    }

    FreshLink link_;
    PrinterNetwork network_;
};

TEST_F(AutoIpNamespace, FindsEveryPrinterAndSaveChangesOnlyTheOneChosen) {
    const size_t everyPrinter = kPrinters + 2;
    CDlgAutoIp window;
    window.show();
    Click(&window, 1248);
    ASSERT_TRUE(WaitUntil([&] { return List(&window)->count() == static_cast<int>(everyPrinter); }))
        << List(&window)->count() << " listed";
    // These two printers show that the search leaves through both bridges and also reaches a
    // printer whose subnet the computer does not share.
    EXPECT_NE(RowOf(&window, PrinterNetwork::MacFor(100)), -1) << "second bridge";
    EXPECT_NE(RowOf(&window, PrinterNetwork::MacFor(200)), -1) << "foreign subnet";
    EXPECT_EQ(List(&window)->currentRow(), 0);

    const size_t chosen = 5;
    const uint32_t newAddress = 0xC0000273;  // 192.0.2.115
    DoubleClick(&window, RowOf(&window, PrinterNetwork::MacFor(chosen)));
    ASSERT_EQ(Find<IpAddressField>(&window, 1253)->address(), kFirstPrinter + chosen);
    Find<IpAddressField>(&window, 1253)->setAddress(newAddress);
    Click(&window, 1250);
    EXPECT_TRUE(MessageBox::takeShownTexts().isEmpty());
    // The printer takes the SAVE in its own time, so its state is polled. The other printers are
    // compared only after this change has arrived.
    ASSERT_TRUE(WaitUntil(
        [&] { return HostOrder(network_.printer(chosen).State().network.ip) == newAddress; }));
    for (size_t i = 0; i < network_.printerCount(); ++i) {
        const uint32_t before = i < kPrinters    ? kFirstPrinter + static_cast<uint32_t>(i)
                                : i == kPrinters ? kSecondPrinter
                                                 : kForeignPrinter;
        if (i != chosen) {
            EXPECT_EQ(HostOrder(network_.printer(i).State().network.ip), before) << i;
        }
    }

    // Its next FOUND carries the new address.
    Click(&window, 1248);
    // A new search empties the list, so reaching 22 again means that all printers have answered
    // anew.
    ASSERT_TRUE(
        WaitUntil([&] { return List(&window)->count() == static_cast<int>(everyPrinter); }));
    DoubleClick(&window, RowOf(&window, PrinterNetwork::MacFor(chosen)));
    EXPECT_EQ(Find<IpAddressField>(&window, 1253)->address(), newAddress);
}

}  // namespace
