#pragma once

#include <string>
#include <vector>

// What the system knows of device nodes, for the port lists.
struct DeviceFacts {
    // The node exists and, for a serial port, a UART answers behind it (the kernel keeps
    // nodes of built-in ports that have none).
    bool present = false;
    // Maker and product as udev has them ("FTDI FT232R USB UART"); empty when it knows
    // nothing (stand-in files, pseudo-terminals, a system without udev's records).
    std::string description;
};

// One answer per path, in the same order.
std::vector<DeviceFacts> DescribeDevices(const std::vector<std::string> &paths);

// udev writes blanks and other bytes of its _ENC values as \xNN; this undoes it.
std::string DecodeUdevText(const std::string &encoded);
