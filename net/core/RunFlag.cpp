#include "net/core/RunFlag.h"

#include "platform/Sockets.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

// Without a descriptor (the process has run out of them) the waits still end, only
// later: at the end of their time.
RunFlag::RunFlag() : wake_(eventfd(1, EFD_CLOEXEC | EFD_NONBLOCK)) {}

RunFlag::~RunFlag() {
    if (wake_ >= 0) {
        close(wake_);
    }
}

void RunFlag::Set() {
    uint64_t count = 0;
    [[maybe_unused]] ssize_t drained = read(wake_, &count, sizeof count);
    set_ = true;
}

void RunFlag::Clear() {
    set_ = false;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(wake_, &one, sizeof one);
}

bool RunFlag::WaitWhileSet(std::chrono::milliseconds duration) const {
    if (!IsSet()) {
        return false;
    }
    SleepUnlessWoken(wake_, static_cast<int>(duration.count()));
    return IsSet();
}
