#pragma once

#include <memory>
#include <string>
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
};

// At most this many printers are looked at, in name order.
inline constexpr size_t kUsbPrintersLookedAt = 20;

// The printers present, in name order (lp2 before lp10), at most kUsbPrintersLookedAt.
std::vector<UsbPrinterDevice> ListUsbPrinters();

// Opens the first active printer write-only. When that one cannot be opened the others
// are not tried. -1 when there is none or it failed.
int OpenFirstUsbPrinter();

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
