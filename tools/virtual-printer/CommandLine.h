#pragma once

#include <string>
#include <vector>

#include "tools/virtual-printer/VirtualPrinter.h"

namespace vprinter {

struct CommandLine {
    Options options;
    bool ipGiven = false;       // else the identity's IP is the bind address
    bool tcpPortGiven = false;  // else FOUND reports the bound print port
    bool help = false;
    bool noRender = false;  // --out keeps the capture and the logs, but draws no receipts
};

// Parses the arguments after the program name; returns an empty text or the reason.
std::string ParseCommandLine(const std::vector<std::string> &args, CommandLine &result);

const char *UsageText();

}  // namespace vprinter
