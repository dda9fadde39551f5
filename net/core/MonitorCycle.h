#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "net/core/MonitorLamps.h"
#include "net/core/RunFlag.h"

// The monitor socket as the cycle uses it (MonitorLinkConnection.h has the real one).
class MonitorConnection {
  public:
    virtual ~MonitorConnection() = default;
    // Connects to the monitor address; false when it failed or monitoring stopped.
    virtual bool Connect() = 0;
    virtual bool Send(std::span<const uint8_t> bytes) = 0;
    // What has arrived, without waiting: the count of bytes put into the buffer, 0 when
    // nothing has come, the stream has ended or the receive failed.
    virtual size_t TakeArrived(std::span<uint8_t> buffer) = 0;
    virtual void Close() = 0;
};

// The cycle's pauses. The real ones end early when monitoring stops.
class MonitorClock {
  public:
    virtual ~MonitorClock() = default;
    virtual void Wait(std::chrono::milliseconds duration) = 0;
};

// Why the lamps are painted; the condition log follows replies and lost connections.
enum class PaintReason : uint8_t {
    Connecting,     // lamp 9 green while a connection is tried
    ConnectFailed,  // all black
    Connected,      // all green
    Reply,          // from the status word
    Lost,           // send failure or five empty reads
    Stopped,        // all black, the worker ends
};

// Where the cycle reports; called on the worker's thread.
class MonitorView {
  public:
    virtual ~MonitorView() = default;
    virtual void Paint(const LampPaint &lamps, PaintReason reason) = 0;
    // A text for the main window's status line (StatusText already holds it).
    virtual void ShowStatus(const std::u16string &text) = 0;
};

// The monitor's cycles from connecting to the end, one after another while the run flag
// is set: connect (1 s), request 1B 76 00, wait 100 ms, take what has arrived, paint,
// wait 100 ms; five empty reads in a row or a failed send end the connection and a new
// one is made.
class MonitorCycle {
  public:
    static constexpr std::chrono::milliseconds kRetryPause{1000};
    static constexpr std::chrono::milliseconds kReplyWait{100};
    static constexpr std::chrono::milliseconds kAfterReply{100};
    static constexpr std::chrono::milliseconds kAfterEmptyRead{200};
    static constexpr int kEmptyReadsToGiveUp = 5;

    // status is the shared MonitorStatus word.
    MonitorCycle(const RunFlag &flag, MonitorConnection &connection, MonitorClock &clock,
                 MonitorView &view, std::atomic<uint32_t> &status);

    // Returns when the run flag is found clear, with the lamps black, the socket closed
    // and StatusText telling that monitoring has quit.
    void Run();

  private:
    // One connection's cycles; returns when it is lost or monitoring stops.
    void Monitor();
    void Lose();

    const RunFlag &flag_;
    MonitorConnection &connection_;
    MonitorClock &clock_;
    MonitorView &view_;
    std::atomic<uint32_t> &status_;
    int emptyReads_ = 0;  // in a row, on the current connection
};
