// The background threads that write receipts: when they say everything submitted has
// run, it has, whatever order the threads finished it in; what waits stays bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/virtual-printer/WorkerPool.h"

namespace vprinter {
namespace {

using namespace std::chrono_literals;

// What the tasks and calls did, in order, and a way to wait for a given entry.
class Events {
  public:
    void Add(const std::string &event) {
        const std::lock_guard lock(mutex_);
        events_.push_back(event);
        changed_.notify_all();
    }
    void WaitFor(const std::string &event) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return Has(event); });
    }
    std::vector<std::string> All() {
        const std::lock_guard lock(mutex_);
        return events_;
    }

  private:
    bool Has(const std::string &event) const {
        return std::find(events_.begin(), events_.end(), event) != events_.end();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
};

// Holds a task until the test opens it.
class Gate {
  public:
    void Open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    void Pass() {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [&] { return open_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

size_t IndexOf(const std::vector<std::string> &events, const std::string &event) {
    return static_cast<size_t>(std::find(events.begin(), events.end(), event) - events.begin());
}

TEST(WorkerPoolTest, WhenDoneWaitsForEveryEarlierTaskWhicheverFinishesLast) {
    WorkerPool pool(3, 6);
    Events events;
    Gate gates[3];
    for (int i = 0; i < 3; ++i) {
        pool.Submit([&, i] {
            gates[i].Pass();
            events.Add("task " + std::to_string(i));
        });
    }
    pool.WhenDone([&] { events.Add("after three"); });
    pool.Submit([&] { events.Add("task 3"); });
    pool.WhenDone([&] { events.Add("after four"); });

    // The later tasks finish first: nothing is said while the first still runs.
    gates[2].Open();
    gates[1].Open();
    events.WaitFor("task 1");
    events.WaitFor("task 2");
    const std::vector<std::string> early = events.All();
    EXPECT_EQ(IndexOf(early, "after three"), early.size());
    EXPECT_EQ(IndexOf(early, "after four"), early.size());

    gates[0].Open();
    pool.Wait();
    const std::vector<std::string> all = events.All();
    ASSERT_EQ(all.size(), 6u);
    for (const char *task : {"task 0", "task 1", "task 2"}) {
        EXPECT_LT(IndexOf(all, task), IndexOf(all, "after three")) << task;
    }
    EXPECT_LT(IndexOf(all, "task 3"), IndexOf(all, "after four"));
    EXPECT_LT(IndexOf(all, "after three"), IndexOf(all, "after four"));
}

TEST(WorkerPoolTest, WhenDoneWithNothingOnItsWayCallsAtOnceOnTheCaller) {
    WorkerPool pool(2, 4);
    pool.Submit([] {});
    pool.Wait();
    std::thread::id calledOn;
    pool.WhenDone([&] { calledOn = std::this_thread::get_id(); });
    EXPECT_EQ(calledOn, std::this_thread::get_id());
}

TEST(WorkerPoolTest, SubmitWaitsWhileTheQueueIsFull) {
    WorkerPool pool(1, 1);
    Events events;
    Gate gate;
    pool.Submit([&] {
        events.Add("first started");
        gate.Pass();
    });
    events.WaitFor("first started");
    pool.Submit([&] { events.Add("second"); });  // fills the queue
    std::atomic<bool> thirdSubmitted{false};
    std::thread submitter([&] {
        pool.Submit([&] { events.Add("third"); });
        thirdSubmitted = true;
    });
    // Not a timing check: however long this takes, the third must still be waiting.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(thirdSubmitted);
    gate.Open();
    submitter.join();
    pool.Wait();
    EXPECT_EQ(events.All(), (std::vector<std::string>{"first started", "second", "third"}));
}

TEST(WorkerPoolTest, EndingRunsEverythingQueuedAndEveryCall) {
    // Many short tasks from one thread, as the paper submits receipts: threads fall
    // asleep and are woken again all the time, and none may be left asleep with tasks
    // waiting.
    constexpr int kTasks = 20000;
    std::atomic<int> ran{0};
    std::atomic<int> calledAfter{0};
    {
        WorkerPool pool(4, 8);
        for (int i = 1; i <= kTasks; ++i) {
            pool.Submit([&] { ++ran; });
            if (i % 1000 == 0) {
                pool.WhenDone([&, i] { calledAfter = ran >= i ? i : -i; });
            }
        }
    }
    EXPECT_EQ(ran, kTasks);
    EXPECT_EQ(calledAfter, kTasks);
}

}  // namespace
}  // namespace vprinter
