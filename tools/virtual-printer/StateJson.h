#pragma once

#include <string>

#include "tools/virtual-printer/PrinterState.h"

namespace vprinter {

// The state as one JSON object (UTF-8), for the state file of the output folder.
std::string StateToJson(const PrinterState &state);

}  // namespace vprinter
