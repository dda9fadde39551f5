// The monitor's worker over the real monitor socket against loopback printers: it
// follows the printer, ends at once when stopped, even in the middle of a connection
// attempt, and leaves no thread behind.
#include "net/core/StatusMonitor.h"

#include "link/Link.h"
#include "link/StatusText.h"
#include "tests/support/FreshLink.h"
#include "tests/support/LoopbackPrinter.h"
#include "tests/support/ThreadCount.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// What the worker reported, from its thread.
class SharedView : public MonitorView {
  public:
    // Keeps the lamps together with the reason they were painted for, so a test can match both in
    // one painting.
    struct Event {
        PaintReason reason;
        LampPaint lamps;
    };

    // Runs on the worker's thread while the test waits on its own. The lamps are copied into the
    // list, so the test can look at them after this call has returned.
    void Paint(const LampPaint &lamps, PaintReason reason) override {
        std::lock_guard lock(mutex_);
        events_.push_back({reason, lamps});
        changed_.notify_all();
    }
    void ShowStatus(const std::u16string &text) override {
        std::lock_guard lock(mutex_);
        statuses_.push_back(text);
        changed_.notify_all();
    }

    // Waits until some painting so far matches; false after 20 s.
    bool WaitForPaint(const std::function<bool(const Event &)> &match) {
        std::unique_lock lock(mutex_);
        // The search starts from the first event each time, so a painting that arrived before the
        // wait began still counts. It also means that a match may be an old event and not the
        // latest one.
        return changed_.wait_for(lock, 20s, [&] {
            for (const Event &event : events_) {
                if (match(event)) {
                    return true;
                }
            }
            return false;
        });
    }
    // Returns a copy made under the lock, so a test can walk through it while the worker goes on
    // adding events.
    std::vector<Event> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<std::u16string> statuses() {
        std::lock_guard lock(mutex_);
        return statuses_;
    }

  private:
    // Guards both lists; the worker writes them and the test's thread reads them.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
    std::vector<std::u16string> statuses_;
};

// The worker threads alive now.
size_t MonitorThreads() {
    // Counts by thread name, so a worker left over from another monitor in this process would be
    // counted as well.
    return ThreadCount(StatusMonitor::kThreadName);
}

std::string Requests(size_t count) {
    std::string requests;
    for (size_t i = 0; i < count; ++i) {
        // The length 3 is given because the request ends in a zero byte; built from the bare
        // literal, the string would stop after two bytes.
        requests += std::string("\x1B\x76\x00", 3);
    }
    return requests;
}

bool Is(const SharedView::Event &event, PaintReason reason) {
    return event.reason == reason;
}

// The failed attempts ConnectWithTimeout reports.
class Attempts {
  public:
    Attempts() {
        // The observer keeps a pointer to this object, so the object has to stay alive while
        // connections may still report to it.
        SetConnectAttemptObserver([this](int, int) {
            std::lock_guard lock(mutex_);
            count_++;
        });
    }
    // Removes the observer before the members it uses are destroyed.
    ~Attempts() { SetConnectAttemptObserver({}); }
    int count() {
        std::lock_guard lock(mutex_);
        return count_;
    }

  private:
    std::mutex mutex_;
    int count_ = 0;
};

// The monitors are local variables of the tests, so they are destroyed before view_, to which
// their workers report.
class StatusMonitorTest : public ::testing::Test {
  protected:
    // Called before Start in the tests, so that the worker's first connection already goes to the
    // test's own printer.
    void AimAt(const LoopbackPrinter &printer) {
        ChangeLinkSettings([&](LinkState &link) {
            link.monitorIp = printer.ip();
            link.monitorPort = printer.port();
        });
    }
    static int MonitorSocket() { return LinkSettings().monitorSocket; }
    // Answers every status request with the four bytes given.
    static void Answer(LoopbackPrinter &printer, const std::string &status) {
        // The status is captured by value because the responder is called after Answer has
        // returned.
        printer.setResponder([status](const std::string &received) {
            std::string reply;
            // TCP may deliver several requests in one read, so the reply is repeated for each
            // whole request of three bytes: six bytes received give two statuses.
            for (size_t i = 0; i < received.size() / 3; ++i) {
                reply += status;
            }
            return reply;
        });
    }

    FreshLink link_;
    SharedView view_;
};

TEST_F(StatusMonitorTest, FollowsThePrinterUntilStopped) {
    LoopbackPrinter printer("127.113.1.1", 4000);
    Answer(printer, std::string("\x14\x00\x0C\x00", 4));
    AimAt(printer);
    StatusMonitor monitor(view_);
    ASSERT_TRUE(monitor.Start());
    ASSERT_TRUE(view_.WaitForPaint([](const SharedView::Event &event) {
        return Is(event, PaintReason::Reply) && event.lamps[kPaperOutLamp] == LampPicture::Red;
    }));
    EXPECT_NE(MonitorSocket(), kInvalidHandle);
    // The four bytes of the answer are read with the first as the highest: 14 00 0C 00 becomes
    // 0x14000C00.
    EXPECT_EQ(monitor.Status(), 0x14000C00u);

    monitor.Stop();
    // Stop only asks the worker to end; Join waits until it has. The checks below on threads, last
    // painting and closed socket depend on that wait.
    monitor.Join();
    EXPECT_EQ(MonitorThreads(), 0u);
    // Stops the test here if nothing was painted, since back() on an empty list is undefined.
    ASSERT_FALSE(view_.events().empty());
    EXPECT_EQ(view_.events().back().reason, PaintReason::Stopped);
    EXPECT_EQ(view_.events().back().lamps, AllLamps(LampPicture::Black));
    // The complete list is compared, so a second connection message or a repeated quit message
    // would fail.
    EXPECT_EQ(view_.statuses(), (std::vector<std::u16string>{
                                    u"Network monitoring connection is successful, are monitoring!",
                                    u"Network monitoring has quit!"}));
    EXPECT_EQ(StatusText(), u"Network monitoring has quit!");
    EXPECT_EQ(MonitorSocket(), kInvalidHandle);
    EXPECT_EQ(monitor.Status(), 0u);
    // Waits for the first connection to end, so that the bytes read from it next are complete.
    EXPECT_TRUE(printer.waitForEnded(0));
    const std::string requests = printer.connection(0);
    EXPECT_FALSE(requests.empty());
    // The division rounds down, so a torn request shows up: 16 bytes would be compared with five
    // requests, which are 15 bytes.
    EXPECT_EQ(requests, Requests(requests.size() / 3));
}

// A printer that never accepts keeps a connection attempt waiting its three seconds;
// Stop must not wait for them.
TEST_F(StatusMonitorTest, StopEndsAConnectionAttemptAtOnce) {
    LoopbackPrinter printer("127.113.1.2", 4000, LoopbackPrinter::Mode::NeverAccept);
    AimAt(printer);
    Attempts attempts;
    StatusMonitor monitor(view_);
    ASSERT_TRUE(monitor.Start());
    // Waits until the worker has begun to connect; a Stop before that would not test the
    // interruption of an attempt.
    ASSERT_TRUE(view_.WaitForPaint(
        [](const SharedView::Event &event) { return Is(event, PaintReason::Connecting); }));
    monitor.Stop();
    monitor.Join();
    // Three failed attempts would mean that the worker had gone through the whole series in spite
    // of Stop.
    EXPECT_LT(attempts.count(), 3);
    EXPECT_EQ(MonitorThreads(), 0u);
    EXPECT_EQ(view_.events().back().reason, PaintReason::Stopped);
    EXPECT_EQ(MonitorSocket(), kInvalidHandle);
}

// The socket does not block: a printer that never answers gives five empty reads, and
// the monitor connects again.
TEST_F(StatusMonitorTest, APrinterThatNeverAnswersIsLeftAndConnectedAgain) {
    LoopbackPrinter printer("127.113.1.3", 4000);
    AimAt(printer);
    StatusMonitor monitor(view_);
    ASSERT_TRUE(monitor.Start());
    ASSERT_TRUE(view_.WaitForPaint([](const SharedView::Event &event) {
        return Is(event, PaintReason::Lost) && event.lamps == LostConnectionPaint();
    }));
    // The second connection shows that the worker carries on by itself after a loss, without
    // another Start.
    EXPECT_TRUE(printer.waitForConnections(2));
    EXPECT_TRUE(printer.waitForEnded(0));
    // One request goes out for each of the five empty reads, so the first connection carries
    // exactly 15 bytes.
    EXPECT_EQ(printer.connection(0), Requests(5));
}

TEST_F(StatusMonitorTest, StartWhileMonitoringStartsNoSecondWorker) {
    LoopbackPrinter printer("127.113.1.4", 4000, LoopbackPrinter::Mode::Refuse);
    AimAt(printer);
    StatusMonitor monitor(view_);
    ASSERT_TRUE(monitor.Start());
    // Refused because the first worker has not been told to stop; after a Stop, the same call
    // succeeds, as the next test shows.
    EXPECT_FALSE(monitor.Start());
    EXPECT_EQ(MonitorThreads(), 1u);
    EXPECT_TRUE(monitor.Running());
}

// After Stop the worker may still be ending; Start waits for it and begins afresh.
TEST_F(StatusMonitorTest, StartAfterStopBeginsAgain) {
    LoopbackPrinter printer("127.113.1.5", 4000);
    Answer(printer, std::string("\x14\x00\x00\x00", 4));
    AimAt(printer);
    StatusMonitor monitor(view_);
    ASSERT_TRUE(monitor.Start());
    monitor.Stop();
    // There is no Join before this call on purpose, so the old worker may still be running when
    // Start is entered.
    ASSERT_TRUE(monitor.Start());
    ASSERT_TRUE(printer.waitForConnections(1));
    ASSERT_TRUE(view_.WaitForPaint(
        [](const SharedView::Event &event) { return Is(event, PaintReason::Reply); }));
    const std::vector<SharedView::Event> events = view_.events();
    size_t stops = 0;
    for (const SharedView::Event &event : events) {
        stops += Is(event, PaintReason::Stopped) ? 1 : 0;
    }
    // The single Stopped belongs to the first worker. With Reply as the last event, it also has to
    // come before the second worker's paintings.
    EXPECT_EQ(stops, 1u);
    EXPECT_EQ(events.back().reason, PaintReason::Reply);
}

TEST_F(StatusMonitorTest, DestroyingTheMonitorEndsItsWorker) {
    LoopbackPrinter printer("127.113.1.6", 4000, LoopbackPrinter::Mode::Refuse);
    AimAt(printer);
    {
        // The inner block makes the destructor run before the checks below. Neither Stop nor Join
        // is called, so ending the worker is left to the destructor alone.
        StatusMonitor monitor(view_);
        ASSERT_TRUE(monitor.Start());
        ASSERT_TRUE(view_.WaitForPaint(
            [](const SharedView::Event &event) { return Is(event, PaintReason::Connecting); }));
    }
    EXPECT_EQ(MonitorThreads(), 0u);
    EXPECT_EQ(view_.events().back().reason, PaintReason::Stopped);
}

}  // namespace
