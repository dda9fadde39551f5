#pragma once

#include <string>
#include <vector>

// The device path of a serial or parallel port name: a name beginning with "/" is a path
// already; COMn and LPTn are looked up in section [Ports] of Printer.ini (read at every
// call), then in the fixed table of DefaultPortDevice. Empty when the name has no device.
std::string ResolvePortName(const std::u16string &name);

// The names of the main window's port lists, numbered from 1: serial ports "COM1" to
// "COM255", parallel ports "LPT1" to "LPT3".
inline constexpr int kSerialPortCount = 255;
inline constexpr int kParallelPortCount = 3;
std::u16string SerialPortName(int number);
std::u16string ParallelPortName(int number);

// The serial port list COM1 to COM255: each name with the device it maps to (as
// ResolvePortName would, Printer.ini read once) and what the system knows of it. The
// names whose device is present come first, then the others, each part in number order.
struct SerialPortEntry {
    std::u16string name;      // "COM33"
    std::string device;       // "/dev/ttyUSB0"; empty when the name has none
    bool present = false;     // the device is there
    std::string description;  // "FTDI FT232R USB UART"; empty when unknown
};
std::vector<SerialPortEntry> ListSerialPorts();

// "COM33 — /dev/ttyUSB0 (FTDI FT232R USB UART)", without the part in brackets when the
// system knows nothing of the device, and the bare name when it has no device.
std::u16string SerialPortEntryText(const SerialPortEntry &entry);

// The devices that [Ports] maps serial names to outside /dev, of whose coming and going
// no udev notice tells; each once.
std::vector<std::string> DevicesOutsideDev(const std::vector<SerialPortEntry> &entries);
