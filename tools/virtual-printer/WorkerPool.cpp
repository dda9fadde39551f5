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
    roomReady_.wait(lock, [&] { return queue_.size() < queueLimit_; });
    queue_.emplace_back(++submitted_, std::move(task));
    if (sleeping_ > 0 && queue_.size() >= wakeBatch_) {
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
    if (sleeping_ > 0 && !queue_.empty()) {
        workReady_.notify_all();
    }
}

void WorkerPool::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!stopping_ && queue_.empty()) {
            ++sleeping_;
            workReady_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            --sleeping_;
        }
        if (queue_.empty()) {
            return;
        }
        auto [number, task] = std::move(queue_.front());
        queue_.pop_front();
        roomReady_.notify_one();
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
