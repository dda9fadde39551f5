#include "link/LinkState.h"

#include "link/LinkLocks.h"

#include <deque>
#include <utility>

namespace {

std::mutex &PendingMutex() {
    static std::mutex mutex;
    return mutex;
}

std::deque<std::function<void()>> &Pending() {
    static std::deque<std::function<void()>> pending;
    return pending;
}

// How deep this thread is in operations on the link.
thread_local int operationDepth = 0;

// Runs what was left for later; the caller holds the link.
void RunPending() {
    for (;;) {
        std::function<void()> action;
        {
            std::lock_guard lock(PendingMutex());
            if (Pending().empty()) {
                return;
            }
            action = std::move(Pending().front());
            Pending().pop_front();
        }
        ++operationDepth;
        action();
        --operationDepth;
    }
}

bool AnythingPending() {
    std::lock_guard lock(PendingMutex());
    return !Pending().empty();
}

// Work left while another thread held the link is taken up by whoever gets it first.
void RunPendingIfFree() {
    while (AnythingPending()) {
        std::unique_lock link(LinkMutex(), std::try_to_lock);
        if (!link.owns_lock()) {
            return;  // the holder runs it when its operation ends
        }
        if (operationDepth == 0) {
            RunPending();
        } else {
            return;  // this thread is inside an operation: it runs it at the end
        }
    }
}

}  // namespace

LinkState &Link() {
    static LinkState link;
    return link;
}

std::recursive_mutex &LinkMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

std::mutex &LinkSettingsMutex() {
    static std::mutex mutex;
    return mutex;
}

LinkOperation::LinkOperation() : lock_(LinkMutex()) {
    if (operationDepth++ == 0) {
        RunPending();
    }
}

LinkOperation::~LinkOperation() {
    if (--operationDepth == 0) {
        RunPending();
        lock_.unlock();
        // Left by another thread between the last look and the unlock.
        RunPendingIfFree();
    }
}

void WhenLinkIsFree(std::function<void()> action) {
    {
        std::lock_guard lock(PendingMutex());
        Pending().push_back(std::move(action));
    }
    if (operationDepth > 0) {
        // Inside an operation of this thread: now would cut into it, so at its end.
        return;
    }
    RunPendingIfFree();
}
