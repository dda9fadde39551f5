/*
 * Combines the pin text from the settings file with the list of present printers to pick one
 * device node. Listing and opening go through the same choice function, so they agree as long as
 * the file and the devices stay the same. The pin is read afresh at each choice.
 */
#include "link/UsbPrinterChoice.h"

#include "link/Conversions.h"
#include "link/OpeningFailure.h"
#include "link/Settings.h"
#include "platform/DeviceFiles.h"
#include "platform/UsbPrinters.h"

#include <cerrno>

namespace {

constexpr char16_t kPortsSection[] = u"Ports";
constexpr char16_t kUsbPinKey[] = u"USB";
// Device paths are longer than the 128 characters the windows' keys are read with.
constexpr size_t kPinBufferSize = 4096;

struct UsbChoice {
    std::string pinText;
    bool pinUnreadable = false;
    std::optional<std::string> node;
};

UsbChoice ChooseUsbPrinter(const std::vector<UsbPrinterDevice> &printers) {
    UsbChoice choice;
    choice.pinText = ToUtf8(ReadIniText(kPortsSection, kUsbPinKey, u"", kPinBufferSize));
    std::optional<UsbPrinterPin> pin;
    if (!choice.pinText.empty()) {
        pin = ParseUsbPrinterPin(choice.pinText);
        // A pin that cannot be parsed ends the choice without a node; falling back to an unpinned
        // printer could print on the wrong device.
        if (!pin) {
            choice.pinUnreadable = true;
            return choice;
        }
    }
    choice.node = ChooseUsbPrinterNode(printers, pin ? &*pin : nullptr);
    return choice;
}

}  // namespace

UsbPrinterChoices ListUsbPrinterChoices() {
    UsbPrinterChoices choices{ListUsbPrinters(), std::nullopt};
    choices.chosen = ChooseUsbPrinter(choices.printers).node;
    return choices;
}

int OpenChosenUsbPrinter() {
    const UsbChoice choice = ChooseUsbPrinter(ListUsbPrinters());
    if (choice.pinUnreadable) {
        RecordUsbPinFailure(OpeningCause::UsbPinUnreadable, choice.pinText);
        return -1;
    }
    if (!choice.node) {
        if (!choice.pinText.empty()) {
            RecordUsbPinFailure(OpeningCause::UsbPinUnmatched, choice.pinText);
        }
        return -1;
    }
    const std::string &node = *choice.node;
    const int fd = OpenWriteOnlyDevice(node);
    if (fd < 0) {
        // errno has to be read before another call can overwrite it.
        RecordSystemOpeningFailure(node, errno, false);
    }
    return fd;
}
