#pragma once

#include <string>
#include <string_view>

// The fixed table behind the windows' port names, for names Printer.ini does not map:
// COM1-COM32 /dev/ttyS0-31, COM33-COM64 /dev/ttyUSB0-31, COM65-COM96 /dev/ttyACM0-31,
// LPT1-LPT3 /dev/lp0-2. Empty when the name has no device (COM97 and up, LPT4, ...).
std::string DefaultPortDevice(std::u16string_view name);
