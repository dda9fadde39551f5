#pragma once

#include "tools/virtual-printer/PrinterState.h"

#include <string>
#include <vector>

namespace vprinter {

// The lines of the self-test page below its title, in printable ASCII: the settings a
// technician checks after configuring the printer.
std::vector<std::string> SelfTestLines(const PrinterState &state);

}  // namespace vprinter
