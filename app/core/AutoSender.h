#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The main window's automatic sender: one worker thread at most, which sends its block
// again and again while the running flag is on, pausing for the period between sends.
// After every send it leaves the count in StatusText and hands the text to report (on
// the worker's thread: the window turns it into a queued call). A failed send ends the
// worker; so does clearing the running flag, at the latest after the current send.
class AutoSender {
  public:
    using SendFunction = std::function<bool(const uint8_t *, int32_t)>;
    using ReportFunction = std::function<void(const std::u16string &)>;

    AutoSender(SendFunction send, ReportFunction report);
    // Clears the running flag and waits for the worker.
    ~AutoSender();
    AutoSender(const AutoSender &) = delete;
    AutoSender &operator=(const AutoSender &) = delete;

    // The check box's state. Clearing it makes the worker end.
    void SetRunning(bool on);
    bool Running() const;
    // Starts the worker with the block. When the previous worker has not ended yet, it
    // takes the new block and period and goes on; no second worker is started.
    void Start(std::vector<uint8_t> block, int periodMilliseconds);
    // True while a worker thread is sending or pausing.
    bool WorkerAlive() const;
    // Waits until the worker has ended (the running flag is left as it is).
    void WaitForWorker();

  private:
    void Work();

    SendFunction send_;
    ReportFunction report_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool running_ = false;
    bool alive_ = false;
    std::shared_ptr<const std::vector<uint8_t>> block_;
    // Counts the starts, so that a failed send of a block replaced meanwhile is told
    // from a failed send of the block in use.
    uint64_t starts_ = 0;
    int periodMilliseconds_ = 500;
    std::thread worker_;
};
