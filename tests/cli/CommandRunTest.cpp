// A run of korvex-cli sends nothing more once a block has failed: the failure, with the
// link's text at that moment, is what it reports.
#include "cli/CommandRun.h"
#include "link/Link.h"
#include "link/StatusText.h"
#include "tests/support/FreshLink.h"
#include "tests/support/LoopbackPrinter.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// The printer refuses connections, so the first Send fails. The second must then fail without a
// new attempt, and the run must keep the first failure's text.
TEST(CommandRun, AfterAFailedBlockTheNextIsNotTried) {
    FreshLink fresh;
    LoopbackPrinter printer("127.117.6.1", 9100, LoopbackPrinter::Mode::Refuse);
    ChangeLinkSettings([&printer](LinkState &link) {
        link.portKind = PortKind::NET;
        link.panelPrinterIp = printer.ip();
    });
    // The observer may be called on another thread, so the counter is atomic.
    std::atomic<int> attempts{0};
    SetConnectAttemptObserver([&attempts](int, int) { ++attempts; });
    CommandRun run;
    int prepared = 0;
    run.BeforeFirstSend([&prepared] { ++prepared; });
    EXPECT_FALSE(run.Send({0x1B, 0x40}));
    // One failed Send makes three attempts. The count must still be 3 after the second Send.
    EXPECT_EQ(attempts.load(), 3);
    const std::u16string failure = StatusText();
    // Changes the shared status text, so the run passes only if it kept its own copy of the
    // failure.
    SetStatusText(u"Failed to open the cash box");
    EXPECT_FALSE(run.Send({0x0A}));
    // The observer holds a reference to a local counter, so it is removed before the test ends.
    SetConnectAttemptObserver(nullptr);
    EXPECT_EQ(attempts.load(), 3);
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(run.Status(), ExitStatus::LinkFailed);
    EXPECT_EQ(run.LinkFailure(), failure);
    EXPECT_EQ(run.BlocksSent(), 0);
}

TEST(CommandRun, CountsWhatWentAndARefusalSendsNothing) {
    FreshLink fresh;
    LoopbackPrinter printer("127.117.6.2");
    ChangeLinkSettings([&printer](LinkState &link) {
        link.portKind = PortKind::NET;
        link.panelPrinterIp = printer.ip();
    });
    CommandRun run;
    EXPECT_TRUE(run.Send({1, 2, 3}));
    EXPECT_TRUE(run.Send({4}));
    EXPECT_EQ(run.BlocksSent(), 2);
    EXPECT_EQ(run.BytesSent(), 4);
    EXPECT_EQ(run.Status(), ExitStatus::Success);
    run.Refuse(u"no");
    EXPECT_FALSE(run.Send({5}));
    // Two blocks gave two connections, and the block after Refuse must not add a third.
    ASSERT_TRUE(printer.waitForConnections(2));
    EXPECT_EQ(printer.connectionCount(), 2u);
    EXPECT_EQ(run.Status(), ExitStatus::Refused);
}

}  // namespace
