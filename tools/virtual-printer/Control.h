#pragma once

#include <string>
#include <string_view>

#include "tools/virtual-printer/PrinterState.h"

namespace vprinter {

struct ControlOutcome {
    std::string reply;  // one line, without its line end
    bool stateChanged = false;
    bool quit = false;
};

// One line of the control interface (standard input of the program):
//   set CONDITION on|off   CONDITION: paper-out near-end cover-open drawer-open offline
//                          feed-button recoverable-error unrecoverable-error cutter-error
//                          silent-status
//   status                 the four status bytes
//   state                  the state as JSON
//   quit                   shut down
// Unknown lines are answered with an error line and change nothing.
ControlOutcome ApplyControl(PrinterState &state, std::string_view line);

// The condition flag of a control or option name, or nullptr.
bool *ConditionFlag(PrinterState &state, std::string_view name);

}  // namespace vprinter
