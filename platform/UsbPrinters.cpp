/*
 * Finds USB printers, picks the one to open and reports when printers come or go. The listing and
 * the watcher both ask StandInFolder first: a folder sends them to readdir and inotify, an empty
 * answer to udev, and a watcher keeps the source picked in its constructor. ListUsbPrinters
 * collects from one source, sorts and cuts the list; ChooseUsbPrinterNode takes such a list
 * together with a pin from ParseUsbPrinterPin. readChanges tells that a printer arrived or went
 * but not which one, so the list has to be read again for that.
 */
#include "platform/UsbPrinters.h"

#include "platform/HexDigit.h"

#include <dirent.h>
#include <libudev.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// An unset variable and an empty one give the same result, and both mean that udev is used.
std::string StandInFolder() {
    const char *folder = std::getenv(kUsbDeviceDirVariable);
    return folder != nullptr ? folder : "";
}

bool IsPrinterName(const char *name) {
    return name != nullptr && std::strncmp(name, "lp", 2) == 0;
}

bool NodeExists(const std::string &node) {
    struct stat info {};
    return !node.empty() && stat(node.c_str(), &info) == 0;
}

// Name order with numbers compared as numbers, so that lp2 comes before lp10.
bool NameBefore(const std::string &a, const std::string &b) {
    // i and j advance separately because digit runs can differ in length. For lp2 and lp10 the
    // common "lp" is passed, then the runs "2" and "10" are compared: one digit against two, so
    // lp2 comes first.
    size_t i = 0;
    size_t j = 0;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            size_t startA = i;
            size_t startB = j;
            while (i < a.size() && digit(a[i])) {
                ++i;
            }
            while (j < b.size() && digit(b[j])) {
                ++j;
            }
            std::string_view numberA(a.data() + startA, i - startA);
            std::string_view numberB(b.data() + startB, j - startB);
            // Without leading zeros the longer run is the larger number, and runs of equal length
            // compare correctly as text, so nothing is converted and no number can overflow. A run
            // of zeros alone becomes empty; min turns npos into the full length.
            numberA.remove_prefix(std::min(numberA.find_first_not_of('0'), numberA.size()));
            numberB.remove_prefix(std::min(numberB.find_first_not_of('0'), numberB.size()));
            if (numberA.size() != numberB.size()) {
                return numberA.size() < numberB.size();
            }
            if (numberA != numberB) {
                return numberA < numberB;
            }
            // Equal numbers, such as 02 and 2, decide nothing; the comparison goes on behind both
            // runs.
            continue;
        }
        if (a[i] != b[j]) {
            return a[i] < b[j];
        }
        ++i;
        ++j;
    }
    // One name is used up, and the one with less left comes first: "lp" before "lp0". Equal
    // remainders give false both ways, as std::sort requires of equivalent names.
    return a.size() - i < b.size() - j;
}

std::vector<UsbPrinterDevice> ListStandIns(const std::string &folder) {
    std::vector<UsbPrinterDevice> found;
    DIR *dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return found;
    }
    while (dirent *entry = readdir(dir)) {
        if (IsPrinterName(entry->d_name)) {
            UsbPrinterDevice device;
            device.name = entry->d_name;
            device.node = folder + "/" + device.name;
            device.active = NodeExists(device.node);
            found.push_back(std::move(device));
        }
    }
    closedir(dir);
    return found;
}

// The numbers and serial of the USB device the printer interface belongs to.
void ReadUsbIdentity(udev_device *device, UsbPrinterDevice &printer) {
    // The parent belongs to device and lives as long as it does, so it gets no unref of its own.
    udev_device *usb = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
    if (usb == nullptr) {
        return;
    }
    // sysfs gives these numbers as hexadecimal text without a prefix, hence base 16: "04b8"
    // becomes 1208. A missing attribute gives 0.
    auto number = [&](const char *attribute) {
        const char *text = udev_device_get_sysattr_value(usb, attribute);
        return text != nullptr ? static_cast<uint16_t>(std::strtoul(text, nullptr, 16))
                               : uint16_t{0};
    };
    printer.vendorId = number("idVendor");
    printer.productId = number("idProduct");
    if (const char *serial = udev_device_get_sysattr_value(usb, "serial")) {
        printer.serial = serial;
    }
}

std::vector<UsbPrinterDevice> ListUdev() {
    std::vector<UsbPrinterDevice> found;
    udev *context = udev_new();
    if (context == nullptr) {
        return found;
    }
    udev_enumerate *enumeration = udev_enumerate_new(context);
    if (enumeration != nullptr && udev_enumerate_add_match_subsystem(enumeration, "usbmisc") >= 0 &&
        udev_enumerate_add_match_sysname(enumeration, "lp*") >= 0 &&
        udev_enumerate_scan_devices(enumeration) >= 0) {
        udev_list_entry *entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumeration)) {
            udev_device *device =
                udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
            if (device == nullptr) {
                continue;
            }
            // This name and the node below point into device; they are copied into the printer's
            // strings before device is released at the end of the round.
            const char *name = udev_device_get_sysname(device);
            if (IsPrinterName(name)) {
                const char *node = udev_device_get_devnode(device);
                UsbPrinterDevice printer;
                printer.name = name;
                printer.node = node != nullptr ? node : "";
                printer.active = NodeExists(printer.node);
                ReadUsbIdentity(device, printer);
                found.push_back(std::move(printer));
            }
            udev_device_unref(device);
        }
    }
    // Also reached when the enumeration could not be created; libudev's unref functions accept
    // null.
    udev_enumerate_unref(enumeration);
    udev_unref(context);
    return found;
}

}  // namespace

std::vector<UsbPrinterDevice> ListUsbPrinters() {
    const std::string folder = StandInFolder();
    std::vector<UsbPrinterDevice> found = folder.empty() ? ListUdev() : ListStandIns(folder);
    std::sort(found.begin(), found.end(), [](const UsbPrinterDevice &a, const UsbPrinterDevice &b) {
        return NameBefore(a.name, b.name);
    });
    // Cut after sorting, so that the first names stay whatever order the source gave: of lp0 to
    // lp24, lp0 to lp19 remain.
    if (found.size() > kUsbPrintersLookedAt) {
        found.resize(kUsbPrintersLookedAt);
    }
    return found;
}

// For "04b8:0e15:X3J1234" the first colon ends the vendor number, the next one the product number,
// and what follows is the serial, which may itself contain colons. Text beginning with "/" is
// taken whole as a path and is not checked for existence.
std::optional<UsbPrinterPin> ParseUsbPrinterPin(std::string_view text) {
    UsbPrinterPin pin;
    if (!text.empty() && text.front() == '/') {
        pin.path = std::string(text);
        return pin;
    }
    auto hexNumber = [](std::string_view digits, uint16_t &value) {
        // Exactly four digits are asked for, so the value fits 16 bits and "4b8" is refused.
        if (digits.size() != 4) {
            return false;
        }
        value = 0;
        for (char c : digits) {
            const int digit = HexDigitValue(c);
            if (digit < 0) {
                return false;
            }
            value = static_cast<uint16_t>(value * 16 + digit);
        }
        return true;
    };
    const size_t first = text.find(':');
    if (first == std::string_view::npos || !hexNumber(text.substr(0, first), pin.vendorId)) {
        return std::nullopt;
    }
    const std::string_view rest = text.substr(first + 1);
    const size_t second = rest.find(':');
    // Without a second colon, second is npos and substr takes the whole rest as the product
    // number.
    if (!hexNumber(rest.substr(0, second), pin.productId)) {
        return std::nullopt;
    }
    if (second != std::string_view::npos) {
        pin.serial = std::string(rest.substr(second + 1));
        // An empty serial in a pin means any printer of that model, so a trailing colon with
        // nothing behind it is refused instead of silently widening the choice.
        if (pin.serial.empty()) {
            return std::nullopt;
        }
    }
    return pin;
}

std::optional<std::string> ChooseUsbPrinterNode(const std::vector<UsbPrinterDevice> &printers,
                                                const UsbPrinterPin *pin) {
    // A path is returned even when the list is empty or the node does not exist; opening it is
    // what shows whether it is there.
    if (pin != nullptr && !pin->path.empty()) {
        return pin->path;
    }
    for (const UsbPrinterDevice &printer : printers) {
        // Inactive printers are passed over even when they match the pin, since they have no node
        // to open.
        if (!printer.active) {
            continue;
        }
        if (pin == nullptr ||
            (printer.vendorId == pin->vendorId && printer.productId == pin->productId &&
             (pin->serial.empty() || printer.serial == pin->serial))) {
            return printer.node;
        }
    }
    return std::nullopt;
}

// Either a udev monitor on the usbmisc class or an inotify watch on the stand-in folder.
struct UsbPrinterWatcher::Source {
    udev *context = nullptr;
    udev_monitor *monitor = nullptr;
    int inotify = -1;
};

UsbPrinterWatcher::UsbPrinterWatcher() : source_(std::make_unique<Source>()) {
    const std::string folder = StandInFolder();
    if (!folder.empty()) {
        // Non-blocking, because readChanges() reads until nothing is left and would otherwise hang
        // on its last read.
        source_->inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (source_->inotify >= 0 &&
            inotify_add_watch(source_->inotify, folder.c_str(),
                              IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO) < 0) {
            close(source_->inotify);
            source_->inotify = -1;
        }
        return;
    }
    source_->context = udev_new();
    if (source_->context == nullptr) {
        return;
    }
    // The "udev" group delivers events after udev has processed its rules, unlike the raw "kernel"
    // group. The filter has to be added before receiving is enabled.
    source_->monitor = udev_monitor_new_from_netlink(source_->context, "udev");
    if (source_->monitor == nullptr ||
        udev_monitor_filter_add_match_subsystem_devtype(source_->monitor, "usbmisc", nullptr) < 0 ||
        udev_monitor_enable_receiving(source_->monitor) < 0) {
        udev_monitor_unref(source_->monitor);
        source_->monitor = nullptr;
    }
}

// Defined here, where Source is a complete type, as the unique_ptr needs to delete it. The
// descriptor of a monitor belongs to the monitor and is closed with it.
UsbPrinterWatcher::~UsbPrinterWatcher() {
    if (source_->inotify >= 0) {
        close(source_->inotify);
    }
    udev_monitor_unref(source_->monitor);
    udev_unref(source_->context);
}

int UsbPrinterWatcher::fd() const {
    if (source_->inotify >= 0) {
        return source_->inotify;
    }
    return source_->monitor != nullptr ? udev_monitor_get_fd(source_->monitor) : -1;
}

std::vector<UsbPrinterChange> UsbPrinterWatcher::readChanges() {
    std::vector<UsbPrinterChange> changes;
    if (source_->inotify >= 0) {
        // Aligned because the bytes are read in place as inotify_event structures; one read can
        // return several of them.
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            ssize_t got = read(source_->inotify, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                // Events without a name, such as a queue overflow, have len 0 and say nothing
                // about a printer.
                if (event->len > 0 && IsPrinterName(event->name)) {
                    // The watch asks for four kinds of named event, so what is neither a creation
                    // nor a move in is a removal. Renaming lp0 to lp1 inside the folder gives a
                    // Removal and an Arrival.
                    changes.push_back((event->mask & (IN_CREATE | IN_MOVED_TO))
                                          ? UsbPrinterChange::Arrival
                                          : UsbPrinterChange::Removal);
                }
                // len includes the zero padding after the name, so the step lands on the next
                // event: 16 + 16 = 32 bytes for "lp0".
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return changes;
    }
    if (source_->monitor == nullptr) {
        return changes;
    }
    while (udev_device *device = udev_monitor_receive_device(source_->monitor)) {
        const char *action = udev_device_get_action(device);
        // Other actions, such as "change" or "bind", are taken off the queue and ignored.
        if (IsPrinterName(udev_device_get_sysname(device)) && action != nullptr) {
            if (std::strcmp(action, "add") == 0) {
                changes.push_back(UsbPrinterChange::Arrival);
            } else if (std::strcmp(action, "remove") == 0) {
                changes.push_back(UsbPrinterChange::Removal);
            }
        }
        udev_device_unref(device);
    }
    return changes;
}
