/*
 * Runs AutoSender's worker thread against two callbacks: one hands each block to a
 * RecordingPrinter, the other collects the report texts. A test starts the sender, waits on a
 * condition until enough blocks have arrived, then clears the flag or lets a send fail. It calls
 * WaitForWorker() before judging the final blocks, reports and flags, because until then the
 * worker may still add to them. The printer and the report list each have their own mutex, since
 * the worker writes them while the test thread reads.
 */
#include "app/core/AutoSender.h"

#include "link/StatusText.h"
#include "tests/support/FreshLink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {
using namespace std::chrono_literals;

// A printer stand-in that records every block and how many sends
// were in flight at once; it can be told to fail from a given send on.
class RecordingPrinter {
  public:
    // Counts itself in before taking the lock, so two overlapping calls would both show in
    // maxInFlight_ even though their blocks are stored one at a time.
    bool Send(const uint8_t *bytes, int32_t length) {
        const int inFlight = ++inFlight_;
        int seen = maxInFlight_.load();
        // Raises the maximum without a lock. A failed exchange reloads seen, so the loop ends once
        // this thread has stored its count or another has stored one at least as high.
        while (inFlight > seen && !maxInFlight_.compare_exchange_weak(seen, inFlight)) {
        }
        // Sleeps outside the lock to widen the time in which a second worker's send would overlap
        // this one.
        std::this_thread::sleep_for(1ms);
        bool ok = true;
        {
            std::lock_guard lock(mutex_);
            blocks_.emplace_back(bytes, bytes + length);
            // The block is stored before the check, so a failing send is recorded too. After
            // FailFrom(2) the first send sees size 1 and succeeds, the second sees size 2 and
            // fails; 0 means no send fails.
            ok = failFrom_ == 0 || blocks_.size() < failFrom_;
        }
        --inFlight_;
        changed_.notify_all();
        return ok;
    }
    bool WaitForBlocks(size_t count) {
        std::unique_lock lock(mutex_);
        // Gives up with false after 20 seconds, so a worker that never sends fails the test
        // instead of hanging it.
        return changed_.wait_for(lock, 20s, [&] { return blocks_.size() >= count; });
    }
    void FailFrom(size_t send) {
        std::lock_guard lock(mutex_);
        failFrom_ = send;
    }
    std::vector<std::vector<uint8_t>> Blocks() const {
        std::lock_guard lock(mutex_);
        return blocks_;
    }
    int MaxInFlight() const { return maxInFlight_; }

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::vector<uint8_t>> blocks_;
    size_t failFrom_ = 0;
    std::atomic<int> inFlight_{0};
    std::atomic<int> maxInFlight_{0};
};

class AutoSenderTest : public ::testing::Test {
  protected:
    AutoSenderTest()
        : sender_([this](const uint8_t *b, int32_t n) { return printer_.Send(b, n); },
                  [this](const std::u16string &text) {
                      std::lock_guard lock(reportMutex_);
                      reports_.push_back(text);
                  }) {}

    std::vector<std::u16string> Reports() {
        std::lock_guard lock(reportMutex_);
        return reports_;
    }

    FreshLink link_;
    RecordingPrinter printer_;
    std::mutex reportMutex_;
    std::vector<std::u16string> reports_;
    // Must stay the last member: it is destroyed first, while the printer, mutex and report list
    // its callbacks use still exist.
    AutoSender sender_;
};

TEST_F(AutoSenderTest, RepeatsTheBlockUntilTheFlagIsCleared) {
    sender_.Start({0x1D, 0x56, 0x01, 0x0A, 0x0A}, 1);
    ASSERT_TRUE(printer_.WaitForBlocks(3));
    sender_.SetRunning(false);
    sender_.WaitForWorker();

    const auto blocks = printer_.Blocks();
    for (const auto &block : blocks) {
        EXPECT_EQ(block, (std::vector<uint8_t>{0x1D, 0x56, 0x01, 0x0A, 0x0A}));
    }
    const auto reports = Reports();
    // One count report for each block sent, plus the exit report at the end.
    ASSERT_EQ(reports.size(), blocks.size() + 1);
    EXPECT_EQ(reports.front(), u"The number of sent: 1,sended bytes:0");
    EXPECT_EQ(reports.back().rfind(u"Automatic sending thread was exit！   ", 0), 0u);
    EXPECT_FALSE(sender_.WorkerAlive());
}

TEST_F(AutoSenderTest, FailedSendEndsTheWorkerWithTheFlagStillOn) {
    printer_.FailFrom(2);
    SetStatusText(u"COM3 send data failed!");
    sender_.Start({0x41, 0x00}, 1);
    sender_.WaitForWorker();

    EXPECT_EQ(printer_.Blocks().size(), 2u);
    EXPECT_TRUE(sender_.Running());
    const auto reports = Reports();
    // The failed second send adds no count report: the two are the count after the first send and
    // the exit text, which repeats that count of 1.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports.back(), u"Automatic sending thread was exit！   " +
                                  std::u16string(u"The number of sent: 1,sended bytes:0"));
    // The exit report also becomes the status text, replacing the COM3 text set before the start.
    EXPECT_EQ(StatusText(), reports.back());
}

TEST_F(AutoSenderTest, CountTextFollowsChinese) {
    IsChinese = true;
    printer_.FailFrom(2);
    sender_.Start({0x41}, 1);
    sender_.WaitForWorker();
    const auto reports = Reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports.front(), u"发送次数: 1,发送成功字节数:0");
    EXPECT_EQ(reports.back(), u"自动发送线程已退出!   发送次数: 1,发送成功字节数:0");
}

// Switching off and on again at once, many times over, while the worker is still in its
// pause or its send: there is never a second worker.
TEST_F(AutoSenderTest, SwitchingOnAgainNeverRunsTwoWorkers) {
    sender_.Start({0x01}, 5);
    for (int round = 0; round < 50; ++round) {
        sender_.SetRunning(false);
        sender_.Start({static_cast<uint8_t>(round + 2)}, 5);
    }
    // Waits for two more blocks because a send begun with an older block may still be under way
    // when the count is read. The second one starts after the last switch-on, whose round 49 gives
    // the byte 49 + 2 = 51.
    ASSERT_TRUE(printer_.WaitForBlocks(printer_.Blocks().size() + 2));
    sender_.SetRunning(false);
    sender_.WaitForWorker();
    EXPECT_EQ(printer_.MaxInFlight(), 1);
    EXPECT_EQ(printer_.Blocks().back(), std::vector<uint8_t>{51});
}

// Switched off and on again while a send is under way that then fails: the failure
// belongs to the old block, and the new one is still sent.
TEST_F(AutoSenderTest, FailureOfTheSendUnderWayDoesNotLoseTheNewSwitchOn) {
    std::mutex mutex;
    std::condition_variable changed;
    bool inFirstSend = false;
    bool release = false;
    int calls = 0;
    AutoSender sender(
        [&](const uint8_t *b, int32_t n) {
            std::unique_lock lock(mutex);
            if (++calls == 1) {
                inFirstSend = true;
                changed.notify_all();
                changed.wait(lock, [&] { return release; });
                // This call never reaches printer_, so the front of Blocks() is the first block
                // sent after the failure.
                return false;
            }
            lock.unlock();
            return printer_.Send(b, n);
        },
        [](const std::u16string &) {});
    sender.Start({0x01}, 1);
    {
        std::unique_lock lock(mutex);
        // Makes sure the worker is inside its first send, so the switching off and on below falls
        // in the middle of it.
        changed.wait(lock, [&] { return inFirstSend; });
    }
    sender.SetRunning(false);
    sender.Start({0x02}, 1);
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    ASSERT_TRUE(printer_.WaitForBlocks(1));
    sender.SetRunning(false);
    sender.WaitForWorker();
    EXPECT_EQ(printer_.Blocks().front(), std::vector<uint8_t>{0x02});
}

TEST_F(AutoSenderTest, DestroyingStopsTheWorker) {
    auto sender = std::make_unique<AutoSender>(
        [this](const uint8_t *b, int32_t n) { return printer_.Send(b, n); },
        [](const std::u16string &) {});
    sender->Start({0x41, 0x00}, 1);
    ASSERT_TRUE(printer_.WaitForBlocks(1));
    sender.reset();
    // Read after the destruction, so a send that finished while it was waiting is already counted.
    const size_t sent = printer_.Blocks().size();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(printer_.Blocks().size(), sent);
}
}  // namespace
