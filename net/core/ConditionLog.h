#pragma once

#include <array>
#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "net/core/MonitorCycle.h"
#include "net/core/MonitorLamps.h"

// The conditions the monitor's lamps tell: lamps 0 to 8 tell of a condition while red,
// lamp 9 ("Online") while green. A black lamp (or one left unpainted) tells nothing.
std::optional<bool> ConditionOn(size_t lamp, std::optional<LampPicture> picture);

struct ConditionChange {
    size_t lamp;
    bool on;
};
// "14:02:11 Sem Papel on": the change at its time, with the lamp's label.
std::u16string ConditionLine(const ConditionChange &change, std::time_t time);

// The record under the monitor's lamps of every change of condition, one time-stamped
// line each, so that a change is not missed by someone who looked away. Only replies and
// lost connections tell anything; a black lamp keeps what was known. Every condition
// starts off.
class ConditionLog {
  public:
    // The conditions this painting changes, in lamp order.
    std::vector<ConditionChange> Changed(const LampPaint &paint, PaintReason reason);
    // The same as lines at the given time.
    std::vector<std::u16string> Changes(const LampPaint &paint, PaintReason reason,
                                        std::time_t now);

  private:
    std::array<bool, kLampCount> on_{};
};

// "HH:MM:SS" in local time.
std::u16string LogTime(std::time_t time);
