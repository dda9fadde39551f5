#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "net/core/MonitorCycle.h"
#include "net/core/RunFlag.h"

// The network monitor's worker: one thread running the monitor's cycles over LinkState's
// monitor socket and reporting to the view. Start, Stop and Join belong to one thread
// (the window's).
class StatusMonitor {
  public:
    // The worker's thread name, as the system shows it.
    static constexpr const char *kThreadName = "net-monitor";

    explicit StatusMonitor(MonitorView &view);
    // Stops the worker and waits for it.
    ~StatusMonitor();
    StatusMonitor(const StatusMonitor &) = delete;
    StatusMonitor &operator=(const StatusMonitor &) = delete;

    // Starts a worker unless one is monitoring (then false, and nothing changes); a worker
    // still ending after Stop is waited for first.
    bool Start();
    // Clears the run flag: a connection attempt or pause in progress ends at once and the
    // worker ends after its current step.
    void Stop();
    // Waits for a stopped worker to end.
    void Join();

    bool Running() const { return flag_.IsSet(); }
    // MonitorStatus, the last status word that was not zero (0 while not monitoring).
    uint32_t Status() const { return status_.load(); }

  private:
    MonitorView &view_;
    RunFlag flag_;
    std::atomic<uint32_t> status_{0};
    std::thread worker_;
};
