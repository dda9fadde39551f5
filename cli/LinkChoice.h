#pragma once

#include <string>

#include "cli/CommandRun.h"

// The link options as typed; an empty one is not given.
struct LinkOptions {
    std::string settingsFolder;
    std::string port;
    std::string baud;
    std::string flow;
    std::string dataBits;
    std::string parity;
    std::string stopBits;
    std::string ip;
    std::string timeout;
};

// Chooses the folder of Printer.ini (the program's, unless settingsFolder names another),
// loads the main window's settings into the link as the program does when it starts, then
// applies the options. A value the windows would not take is refused through the run.
// IsChinese is left as it was found: the program clears it while loading.
void SetUpLink(const LinkOptions &options, CommandRun &run);
