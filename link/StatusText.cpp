/*
 * Keeps one message string behind a mutex, copied out and moved in under the lock, beside an
 * atomic flag for the message language.
 */
#include "link/StatusText.h"

#include <mutex>

std::atomic<bool> IsChinese{false};

namespace {

std::mutex &StatusMutex() {
    static std::mutex mutex;
    return mutex;
}

std::u16string &StatusValue() {
    static std::u16string value;
    return value;
}

}  // namespace

std::u16string StatusText() {
    std::lock_guard lock(StatusMutex());
    return StatusValue();
}

void SetStatusText(std::u16string text) {
    std::lock_guard lock(StatusMutex());
    StatusValue() = std::move(text);
}
