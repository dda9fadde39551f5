#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "link/LinkState.h"

// How far a send has come, as SendToPrinter reports it while it runs.
struct SendProgress {
    enum class Stage {
        Connecting,  // a network link: attempt (1 to attempts) is being made
        Sending,     // sent of total bytes of the block have been handed to the link
    };
    Stage stage = Stage::Sending;
    int attempt = 0;
    int attempts = 0;
    Timeout timeout;  // of each attempt
    uint32_t ip = 0;  // where the attempts go (host order)
    uint16_t port = 0;
    int64_t sent = 0;
    int64_t total = 0;
};

// The optional argument of SendToPrinter: it is told how far the send has come and can
// stop it from another thread.
//
//   SendControl control;
//   control.onProgress = [](const SendProgress &p) { ... p.sent of p.total ... };
//   std::thread cancel([&] { ...; control.Cancel(); });
//   bool sent = SendToPrinter(bytes, length, &control);
//
// A send stops at the next point the link can stop at: between two pieces of the block
// (at most 4096 bytes on a device, 64 KiB on a socket), while a device or socket is full,
// during a connection attempt or the pause between attempts, and while a serial port
// drains. It then closes the link of its kind (a serial port throws away what it had not
// sent yet), adds nothing to the total, and fails with the failure text of a failed send
// on that link followed by " (cancelled)" (Chinese: "（已取消）"). A network send that
// was stopped is not sent again. Once cancelled, every later send with this control fails
// so at once, without opening anything.
class SendControl {
  public:
    SendControl();
    ~SendControl();
    SendControl(const SendControl &) = delete;
    SendControl &operator=(const SendControl &) = delete;

    // Called on the sending thread at the start of the send (0 of total), before every
    // connection attempt, and after every piece of the block that went. Set it before the
    // send starts.
    std::function<void(const SendProgress &progress)> onProgress;

    // From any thread, at any time, as often as wanted.
    void Cancel();
    bool Cancelled() const;
    // Readable once cancelled, for waits of the caller's own.
    int StopFd() const { return stopFd_; }
    // Waits; false when cancelled before or during the wait.
    bool Pause(int milliseconds) const;

    // What the send or connection running with this control reported last; nothing
    // between two of them.
    std::optional<SendProgress> Progress() const;
    // Reports and ends the report of work of the caller's own (the link's sends do this
    // themselves).
    void Report(const SendProgress &progress);
    void EndReport();

  private:
    mutable std::mutex mutex_;
    bool cancelled_ = false;
    std::optional<SendProgress> progress_;
    int stopFd_ = -1;
};

// While it lives, the sends of this thread that pass no control use control: the window
// layer runs a handler's long steps on a worker so, and a cancel reaches every send
// they make.
class SendControlOnThisThread {
  public:
    explicit SendControlOnThisThread(SendControl &control);
    ~SendControlOnThisThread();
    SendControlOnThisThread(const SendControlOnThisThread &) = delete;
    SendControlOnThisThread &operator=(const SendControlOnThisThread &) = delete;

  private:
    SendControl *previous_;
};
// The control set for this thread, or nullptr.
SendControl *ThisThreadSendControl();

// The send that holds the link now, whoever made it: its progress, and a stop as if its
// own control (if any) had been cancelled, for that send only.
std::optional<SendProgress> CurrentSendProgress();
void CancelCurrentSend();
