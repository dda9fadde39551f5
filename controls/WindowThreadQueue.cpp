/*
 * Passes calls from other threads to the window thread. A poster appends to a locked deque and
 * writes to an eventfd, whose notifier makes the event loop enter runPosted. The posters share
 * ownership of that state, so it outlasts the queue object.
 */
#include "controls/WindowThreadQueue.h"

#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

#include <deque>
#include <mutex>

struct WindowThreadQueue::Shared {
    std::mutex mutex;
    std::deque<Call> calls;
    bool open = true;
    int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);

    ~Shared() {
        if (fd >= 0) {
            close(fd);
        }
    }
};

WindowThreadQueue::WindowThreadQueue(QObject *parent)
    : QObject(parent), shared_(std::make_shared<Shared>()) {
    notifier_ = new QSocketNotifier(shared_->fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &WindowThreadQueue::runPosted);
}

WindowThreadQueue::~WindowThreadQueue() {
    // Under the lock, a poster either gets its call in before this clear or finds the queue
    // closed.
    std::lock_guard lock(shared_->mutex);
    shared_->open = false;
    shared_->calls.clear();
}

WindowThreadQueue::Poster WindowThreadQueue::poster() const {
    return [shared = shared_](Call call) {
        std::lock_guard lock(shared->mutex);
        if (!shared->open) {
            return;
        }
        shared->calls.push_back(std::move(call));
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(shared->fd, &one, sizeof one);
    };
}

void WindowThreadQueue::runPosted() {
    // A call may end the queue's owner, and the queue with it.
    const std::shared_ptr<Shared> shared = shared_;
    // The counter is reset before the deque is drained: a call posted meanwhile raises it again,
    // so its wake-up is not lost.
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(shared->fd, &count, sizeof count);
    for (;;) {
        Call call;
        {
            std::lock_guard lock(shared->mutex);
            if (!shared->open || shared->calls.empty()) {
                return;
            }
            call = std::move(shared->calls.front());
            shared->calls.pop_front();
        }
        // Runs outside the lock, so the call may itself post.
        call();
    }
}
