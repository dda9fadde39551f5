/*
 * Gives the current time from a replaceable source that threads share under a mutex.
 */
#include "platform/Clock.h"

#include <mutex>

namespace {
std::mutex sourceMutex;
std::function<std::time_t()> source;
}  // namespace

std::time_t ClockNow() {
    std::function<std::time_t()> current;
    {
        // Copied under the lock but called outside it, so a source may itself call SetClockSource
        // without deadlock.
        std::lock_guard lock(sourceMutex);
        current = source;
    }
    return current ? current() : std::time(nullptr);
}

void SetClockSource(std::function<std::time_t()> replacement) {
    std::lock_guard lock(sourceMutex);
    source = std::move(replacement);
}
