#include "tools/virtual-printer/WorkerPool.h"

#include <algorithm>

namespace vprinter {

WorkerPool::WorkerPool(int threads, size_t queueLimit)
    : queueLimit_(std::max<size_t>(queueLimit, 1)),
      wakeBatch_(std::clamp<size_t>(static_cast<size_t>(threads), 1, queueLimit_)) {
    for (int i = 0; i < std::max(threads, 1); ++i) {
        threads_.emplace_back([this] { Work(); });
    }
}

WorkerPool::~WorkerPool() {
    Wait();
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    workReady_.notify_all();
    for (std::thread &thread : threads_) {
        thread.join();
    }
}

void WorkerPool::Submit(std::function<void()> task) {
    std::unique_lock lock(mutex_);
    if (queue_.size() >= queueLimit_) {
        WakeForQueued();
        roomReady_.wait(lock, [&] { return queue_.size() < queueLimit_; });
    }
    queue_.emplace_back(++submitted_, std::move(task));
    // The threads at work wake the others as they take tasks; the submitter wakes one
    // when none is at work, or for every few tasks beyond what those woken will take.
    const bool noneAtWork = sleeping_ == static_cast<int>(threads_.size()) && waking_ == 0;
    if (sleeping_ > waking_ &&
        (noneAtWork || queue_.size() >= wakeBatch_ * static_cast<size_t>(waking_ + 1))) {
        ++waking_;
        workReady_.notify_one();
    }
}

void WorkerPool::WhenDone(std::function<void()> done) {
    std::unique_lock lock(mutex_);
    calls_.emplace_back(submitted_, std::move(done));
    WakeForQueued();
    // Made here and now when its tasks have run and no other thread is calling.
    Finished(0, lock);
}

void WorkerPool::Wait() {
    std::unique_lock lock(mutex_);
    WakeForQueued();
    idle_.wait(lock, [&] { return doneUpTo_ == submitted_ && calls_.empty() && !calling_; });
}

void WorkerPool::WakeForQueued() {
    if (!queue_.empty() && sleeping_ > 0 && waking_ == 0) {
        ++waking_;
        workReady_.notify_one();
    }
}

void WorkerPool::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!stopping_ && queue_.empty()) {
            ++sleeping_;
            // A thread woken for tasks that another thread took sleeps on, no longer on
            // its way.
            do {
                workReady_.wait(lock);
                waking_ = std::max(waking_ - 1, 0);
            } while (!stopping_ && queue_.empty());
            --sleeping_;
        }
        if (queue_.empty()) {
            return;
        }
        auto [number, task] = std::move(queue_.front());
        queue_.pop_front();
        roomReady_.notify_one();
        WakeForQueued();
        lock.unlock();
        task();
        task = nullptr;
        lock.lock();
        Finished(number, lock);
    }
}

void WorkerPool::Finished(uint64_t task, std::unique_lock<std::mutex> &lock) {
    if (task != 0) {
        doneBeyond_.insert(task);
        while (!doneBeyond_.empty() && *doneBeyond_.begin() == doneUpTo_ + 1) {
            doneBeyond_.erase(doneBeyond_.begin());
            ++doneUpTo_;
        }
    }
    // Whoever is calling already makes every call that comes due, this one's too.
    if (calling_) {
        return;
    }
    calling_ = true;
    while (!calls_.empty() && calls_.front().first <= doneUpTo_) {
        std::function<void()> call = std::move(calls_.front().second);
        calls_.pop_front();
        lock.unlock();
        call();
        call = nullptr;
        lock.lock();
    }
    calling_ = false;
    if (doneUpTo_ == submitted_ && calls_.empty()) {
        idle_.notify_all();
    }
}

}  // namespace vprinter
