#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tools/virtual-printer/PrinterState.h"

namespace vprinter {

// A status override holds at most as much as the network monitor takes in one read.
inline constexpr size_t kStatusBytesLimit = 20;
inline constexpr int kStatusDelayLimit = 60000;

struct ControlOutcome {
    std::string reply;  // one line, without its line end
    bool stateChanged = false;
    bool quit = false;
};

// One line of the control interface (standard input of the program):
//   set CONDITION on|off   CONDITION: paper-out near-end cover-open drawer-open offline
//                          feed-button recoverable-error unrecoverable-error cutter-error
//                          silent-status
//   status-bytes HH ...|off  answer the status request with these 1 to 20 bytes instead
//                          of the conditions (off: from the conditions again)
//   status-delay MS        the status port answers MS milliseconds (0 to 60000) late
//   status                 the status reply
//   state                  the state as JSON
//   quit                   shut down
// Unknown lines are answered with an error line and change nothing.
ControlOutcome ApplyControl(PrinterState &state, std::string_view line);

// The condition flag of a control or option name, or nullptr.
bool *ConditionFlag(PrinterState &state, std::string_view name);

}  // namespace vprinter
