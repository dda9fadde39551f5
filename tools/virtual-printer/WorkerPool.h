#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace vprinter {

// A few threads that run tasks in the background, with a bounded queue: Submit waits
// while the queue is full, so what waits never holds more than the limit however much is
// submitted. WhenDone says when everything submitted so far has run, whatever order the
// threads finished it in. Waking a sleeping thread costs more than a small task, so the
// submitter wakes one only when none is at work or a few tasks (one per thread) wait
// beyond what those woken will take; a thread that takes a task wakes another while tasks
// are left.
class WorkerPool {
  public:
    WorkerPool(int threads, size_t queueLimit);
    // Runs what is queued, then every WhenDone call, and ends the threads.
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    void Submit(std::function<void()> task);
    // Calls done once every task submitted before has run: on the calling thread when
    // they have, otherwise on the pool's thread that finishes the last of them. The calls
    // come one at a time, in the order they were asked for.
    void WhenDone(std::function<void()> done);
    // Waits until every task submitted so far and every WhenDone call have run.
    void Wait();

  private:
    void Work();
    // With the lock held: marks a task run and makes the calls that became due.
    void Finished(uint64_t task, std::unique_lock<std::mutex> &lock);

    // With the lock held: wakes a sleeping thread when tasks wait and none is on its way.
    void WakeForQueued();

    const size_t queueLimit_;
    const size_t wakeBatch_;
    std::mutex mutex_;
    std::condition_variable workReady_;
    std::condition_variable roomReady_;
    std::condition_variable idle_;
    std::deque<std::pair<uint64_t, std::function<void()>>> queue_;
    // Calls waiting for the tasks up to their number.
    std::deque<std::pair<uint64_t, std::function<void()>>> calls_;
    uint64_t submitted_ = 0;
    // Every task up to this number has run; those beyond it that have run are listed.
    uint64_t doneUpTo_ = 0;
    std::set<uint64_t> doneBeyond_;
    // A thread is making the calls that are due (they go one at a time, in order).
    bool calling_ = false;
    int sleeping_ = 0;
    // Sleeping threads woken that have not yet taken the lock. A thread is woken only when
    // none such is on its way for the tasks waiting: signalling a condition again before
    // the threads it woke have run makes the signaller wait for them.
    int waking_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace vprinter
