#pragma once

#include <atomic>
#include <chrono>

// The network monitor's run flag: set while monitoring is wanted. Clearing it wakes every
// wait on it at once, including a connection attempt that watches WakeFd(). Any thread
// may read or clear it.
class RunFlag {
  public:
    RunFlag();
    ~RunFlag();
    RunFlag(const RunFlag &) = delete;
    RunFlag &operator=(const RunFlag &) = delete;

    // Only while no wait on the flag is in progress (before a worker starts).
    void Set();
    void Clear();
    bool IsSet() const { return set_.load(); }

    // Waits for the given time unless the flag is or turns clear; whether it is still set.
    bool WaitWhileSet(std::chrono::milliseconds duration) const;
    // Readable while the flag is clear; -1 when the system gave no descriptor.
    int WakeFd() const { return wake_; }

  private:
    std::atomic<bool> set_{false};
    int wake_;
};
