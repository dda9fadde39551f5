#pragma once

#include <array>
#include <ctime>
#include <string>
#include <vector>

#include "net/core/MonitorCycle.h"
#include "net/core/MonitorLamps.h"

// The record under the monitor's lamps of every change of condition, one time-stamped
// line each ("14:02:11 Sem Papel on"), so that a change is not missed by someone who
// looked away. Lamps 0 to 8 tell of a condition while red, lamp 9 ("Online") while
// green. Only replies and lost connections tell anything; a black lamp tells nothing and
// keeps what was known. Every condition starts off.
class ConditionLog {
  public:
    // The lines for the conditions this painting changes, in lamp order.
    std::vector<std::u16string> Changes(const LampPaint &paint, PaintReason reason,
                                        std::time_t now);

  private:
    std::array<bool, kLampCount> on_{};
};

// "HH:MM:SS" in local time.
std::u16string LogTime(std::time_t time);
