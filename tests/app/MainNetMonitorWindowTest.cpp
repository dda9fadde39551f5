// The main window's LAN Monitor button 1067 and the network monitor at the program's end.
#include "app/WindowOpeners.h"
#include "link/Link.h"
#include "net/CNetMonitor.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/LoopbackPrinter.h"
#include "tests/support/ThreadCount.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <string>

namespace {

// Goes by the thread name the monitor class declares, so the tests can tell whether a worker is
// alive without reaching into the window that owns it.
size_t MonitorThreads() {
    return ThreadCount(StatusMonitor::kThreadName);
}

// Hidden monitors are left out, so a closed window that still exists does not count. The pointers
// are borrowed from Qt's list of top-level widgets.
std::vector<CNetMonitor *> OpenMonitors() {
    std::vector<CNetMonitor *> monitors;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *monitor = qobject_cast<CNetMonitor *>(widget); monitor && monitor->isVisible()) {
            monitors.push_back(monitor);
        }
    }
    return monitors;
}

// Answers every status request 14 00 00 00.
void AnswerStatus(LoopbackPrinter &printer) {
    // Three received bytes count as one request: six bytes in one call give two replies, eight
    // bytes in all, and an incomplete request at the end gets none.
    printer.setResponder([](const std::string &received) {
        std::string reply;
        for (size_t i = 0; i < received.size() / 3; ++i) {
            // The length 4 is needed: built from the literal alone, the string would end at the
            // first zero byte and hold one byte.
            reply += std::string("\x14\x00\x00\x00", 4);
        }
        return reply;
    });
}

TEST_F(MainWindowTest, LanMonitorOpensOneModelessMonitorAndRaisesItAfterwards) {
    RegisterWindowOpeners();
    Open();
    Click(1067);
    const std::vector<CNetMonitor *> first = OpenMonitors();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->parentWidget(), nullptr);
    EXPECT_FALSE(first[0]->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    Click(1067);
    // Comparing the pointers shows that the second click neither added a window nor replaced the
    // first.
    EXPECT_EQ(OpenMonitors(), first);
    first[0]->close();
}

// The program runs its main window modally; the monitor beside it still takes clicks.
TEST_F(MainWindowTest, TheMonitorTakesClicksWhileTheMainWindowRuns) {
    RegisterWindowOpeners();
    LoopbackPrinter printer("127.113.6.2", 4000, LoopbackPrinter::Mode::Refuse);
    window_ = std::make_unique<CKORVEXDlg>();
    ChangeLinkSettings([&](LinkState &link) { link.panelPrinterIp = printer.ip(); });
    bool started = false;
    // Queued before exec(), which returns only when the dialog is done; the lambda therefore runs
    // inside the main window's modal loop.
    QTimer::singleShot(0, [&] {
        Click(1067);
        ASSERT_EQ(OpenMonitors().size(), 1u);
        CNetMonitor *monitor = OpenMonitors()[0];
        ASSERT_TRUE(QTest::qWaitForWindowExposed(monitor));
        auto *start = monitor->findChild<QPushButton *>("1014");
        // Sent to the native window so that the click passes Qt's modal blocking; calling click()
        // on the button would get round it. The position has to be in the monitor's coordinates,
        // hence mapTo.
        QTest::mouseClick(monitor->windowHandle(), Qt::LeftButton, {},
                          start->mapTo(monitor, start->rect().center()));
        started = MonitorThreads() == 1;
        window_->done(QDialog::Rejected);
    });
    window_->exec();
    EXPECT_TRUE(started);
    EXPECT_EQ(MonitorThreads(), 0u);
}

// The monitor is still watching the printer when the program ends: the closing sequence
// ends the worker and the window, and no thread is left.
TEST_F(MainWindowTest, QuittingWithAMonitorOpenLeavesNoThread) {
    RegisterWindowOpeners();
    LoopbackPrinter printer("127.113.6.1", 4000);
    AnswerStatus(printer);
    Open();
    ChangeLinkSettings([&](LinkState &link) { link.panelPrinterIp = printer.ip(); });
    Click(1067);
    ASSERT_EQ(OpenMonitors().size(), 1u);
    OpenMonitors()[0]->findChild<QAbstractButton *>("1014")->click();
    // Six bytes are two requests by the responder's count, so the worker is in its polling when
    // the window closes.
    ASSERT_TRUE(printer.waitForBytes(6));
    EXPECT_EQ(MonitorThreads(), 1u);

    CloseWindow();
    EXPECT_EQ(MonitorThreads(), 0u);
    EXPECT_TRUE(OpenMonitors().empty());
    EXPECT_TRUE(printer.waitForEnded(0));
    EXPECT_EQ(LinkSettings().monitorSocket, kInvalidHandle);
}

}  // namespace
