#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// USB printers: the kernel's usblp devices (udev subsystem "usbmisc", names lp*).
//
// When the environment variable KORVEX_USB_DEVICE_DIR names a folder, that folder stands
// in for the system: every entry named lp* in it is a printer, its path is the device
// node, and a symbolic link whose target is missing is a printer that is known but has
// no node (not active). Enumeration and the watcher both follow the folder, so printers
// can be simulated without root.
inline constexpr const char *kUsbDeviceDirVariable = "KORVEX_USB_DEVICE_DIR";

struct UsbPrinterDevice {
    std::string name;     // "lp0"
    std::string node;     // "/dev/usb/lp0"
    bool active = false;  // the node exists
    // What the USB device behind it says of itself (0 and empty for stand-ins).
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string serial;
};

// At most this many printers are looked at, in name order.
inline constexpr size_t kUsbPrintersLookedAt = 20;

// The printers present, in name order (lp2 before lp10), at most kUsbPrintersLookedAt.
std::vector<UsbPrinterDevice> ListUsbPrinters();

// A choice of one USB printer: a device path (beginning with "/"), or the vendor and
// product numbers in hexadecimal with an optional serial number, "04b8:0e15[:X3J1234]".
struct UsbPrinterPin {
    std::string path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string serial;  // empty: any
};
// None when the text is neither form.
std::optional<UsbPrinterPin> ParseUsbPrinterPin(std::string_view text);

// The printer to open: the first active one in the list's order that matches the pin,
// or without a pin the first active one. None when there is no such printer. A pin with
// a path is not looked up; its path is the node.
std::optional<std::string> ChooseUsbPrinterNode(const std::vector<UsbPrinterDevice> &printers,
                                                const UsbPrinterPin *pin);

enum class UsbPrinterChange { Arrival, Removal };

// Notices of USB printers arriving and going. Watch fd() for reading (a window wraps it
// in a socket notifier); when it is readable, readChanges() returns what happened since.
class UsbPrinterWatcher {
  public:
    UsbPrinterWatcher();
    ~UsbPrinterWatcher();
    UsbPrinterWatcher(const UsbPrinterWatcher &) = delete;
    UsbPrinterWatcher &operator=(const UsbPrinterWatcher &) = delete;

    // -1 when notices could not be set up.
    int fd() const;
    // Never blocks; empty when nothing about printers happened.
    std::vector<UsbPrinterChange> readChanges();

  private:
    struct Source;
    std::unique_ptr<Source> source_;
};
