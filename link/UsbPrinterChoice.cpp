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

}  // namespace

int OpenChosenUsbPrinter() {
    const std::string pinText = ToUtf8(ReadIniText(kPortsSection, kUsbPinKey, u"", kPinBufferSize));
    std::optional<UsbPrinterPin> pin;
    if (!pinText.empty()) {
        pin = ParseUsbPrinterPin(pinText);
        if (!pin) {
            RecordUsbPinFailure(OpeningCause::UsbPinUnreadable, pinText);
            return -1;
        }
    }
    const std::optional<std::string> node =
        ChooseUsbPrinterNode(ListUsbPrinters(), pin ? &*pin : nullptr);
    if (!node) {
        if (pin) {
            RecordUsbPinFailure(OpeningCause::UsbPinUnmatched, pinText);
        }
        return -1;
    }
    const int fd = OpenWriteOnlyDevice(*node);
    if (fd < 0) {
        RecordSystemOpeningFailure(*node, errno, false);
    }
    return fd;
}
