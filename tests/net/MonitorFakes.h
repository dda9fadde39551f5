#pragma once

#include "net/core/MonitorCycle.h"
#include "net/core/RunFlag.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The monitor's cycle without a socket and without waiting: a socket run from a script,
// a clock that only writes the waits down, and a view that keeps the ten lamps as a text
// ("R" red, "G" green, "K" black, "." never painted) after every painting.

// "08 00 00 00" to bytes; blanks are optional.
std::vector<uint8_t> HexBytes(const std::string &text);

class ScriptedConnection : public MonitorConnection {
  public:
    // Outcomes in order; when a list runs out, connecting and sending succeed and a read
    // finds nothing. A read of std::nullopt finds nothing.
    std::deque<bool> connects;
    std::deque<bool> sends;
    std::deque<std::optional<std::vector<uint8_t>>> reads;
    // Called at every connection attempt before its outcome is taken.
    std::function<void()> onConnect;

    bool Exhausted() const { return connects.empty() && sends.empty() && reads.empty(); }

    bool Connect() override;
    bool Send(std::span<const uint8_t> bytes) override;
    size_t TakeArrived(std::span<uint8_t> buffer) override;
    void Close() override { closes++; }

    std::vector<std::vector<uint8_t>> sent;
    int connectAttempts = 0;
    int closes = 0;
};

// Writes every wait down. The run flag is cleared at the wait numbered stopAtWait
// (counted from 1), or else at the first wait once the script is used up.
class RecordingClock : public MonitorClock {
  public:
    RecordingClock(RunFlag &flag, const ScriptedConnection &connection)
        : flag_(flag), connection_(connection) {}
    void Wait(std::chrono::milliseconds duration) override;

    std::vector<int> waits;  // milliseconds
    int stopAtWait = 0;

  private:
    RunFlag &flag_;
    const ScriptedConnection &connection_;
};

class RecordingView : public MonitorView {
  public:
    struct Event {
        PaintReason reason;
        std::string lamps;
        bool operator==(const Event &) const = default;
    };

    void Paint(const LampPaint &paint, PaintReason reason) override;
    void ShowStatus(const std::u16string &text) override { statuses.push_back(text); }

    std::vector<Event> events;
    std::vector<std::u16string> statuses;

  private:
    std::string lamps_ = "..........";
};

void PrintTo(const RecordingView::Event &event, std::ostream *os);
