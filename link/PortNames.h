#pragma once

#include <string>

// The device path of a serial or parallel port name: a name beginning with "/" is a path
// already; COMn and LPTn are looked up in section [Ports] of Printer.ini (read at every
// call), then in the fixed table of DefaultPortDevice. Empty when the name has no device.
std::string ResolvePortName(const std::u16string &name);
