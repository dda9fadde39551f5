/*
 * Runs the repeated sending on one worker thread. Callers change the flag, block and period under
 * the mutex; the worker copies what it needs, sends without the lock, then pauses on the condition
 * variable. worker_ itself is not guarded by the mutex, so Start, WaitForWorker and destruction
 * must not overlap on different threads.
 */
#include "app/core/AutoSender.h"

#include "app/core/MainTexts.h"
#include "link/Link.h"
#include "link/StatusText.h"

#include <chrono>

namespace {
// Replaces the first %1 and the first %2: "%1/%2" with 3 and 40 gives "3/40". A missing marker is
// skipped.
std::u16string Fill(std::u16string text, int first, int second) {
    auto put = [&text](std::u16string_view marker, int value) {
        const size_t at = text.find(marker);
        if (at == std::u16string::npos) {
            return;
        }
        const std::string digits = std::to_string(value);
        text.replace(at, marker.size(), std::u16string(digits.begin(), digits.end()));
    };
    put(u"%1", first);
    put(u"%2", second);
    return text;
}

int32_t TotalSent() {
    return LinkSettings().totalSent;
}
}  // namespace

AutoSender::AutoSender(SendFunction send, ReportFunction report)
    : send_(std::move(send)), report_(std::move(report)) {}

AutoSender::~AutoSender() {
    SetRunning(false);
    if (worker_.joinable()) {
        worker_.join();
    }
}

void AutoSender::SetRunning(bool on) {
    {
        std::lock_guard lock(mutex_);
        running_ = on;
    }
    changed_.notify_all();
}

bool AutoSender::Running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

bool AutoSender::WorkerAlive() const {
    std::lock_guard lock(mutex_);
    return alive_;
}

void AutoSender::Start(std::vector<uint8_t> block, int periodMilliseconds) {
    {
        std::lock_guard lock(mutex_);
        block_ = std::make_shared<const std::vector<uint8_t>>(std::move(block));
        periodMilliseconds_ = periodMilliseconds;
        running_ = true;
        ++starts_;
        if (alive_) {
            changed_.notify_all();
            return;
        }
        alive_ = true;
    }
    // The previous worker has left its loop; only its last words remain.
    if (worker_.joinable()) {
        worker_.join();
    }
    worker_ = std::thread(&AutoSender::Work, this);
}

// Returns only once something ends the worker: a cleared flag or a failed send.
void AutoSender::WaitForWorker() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !alive_; });
    lock.unlock();
    if (worker_.joinable()) {
        worker_.join();
    }
}

void AutoSender::Work() {
    int sent = 0;
    std::unique_lock lock(mutex_);
    while (running_) {
        // Sharing ownership keeps these bytes alive if Start replaces block_ during the unlocked
        // send.
        const auto block = block_;
        const uint64_t start = starts_;
        lock.unlock();
        const bool ok = send_(block->data(), static_cast<int32_t>(block->size()));
        if (ok) {
            ++sent;
            std::u16string text = Fill(Pick(kAutoSendCountZh, kAutoSendCountEn), sent, TotalSent());
            SetStatusText(text);
            report_(text);
        }
        lock.lock();
        if (!ok) {
            // Switched on again during the send: the new block goes out at once.
            if (start != starts_) {
                continue;
            }
            break;
        }
        // Only a cleared flag cuts the pause short; a new block given meanwhile waits for its end.
        changed_.wait_for(lock, std::chrono::milliseconds(periodMilliseconds_),
                          [this] { return !running_; });
    }
    // Cleared under the same lock as the decision to leave the loop, so Start never hands a block
    // to a worker that is already leaving.
    alive_ = false;
    lock.unlock();
    changed_.notify_all();

    std::u16string text = Pick(kAutoSendEndedZh, kAutoSendEndedEn) + StatusText();
    SetStatusText(text);
    report_(text);
}
