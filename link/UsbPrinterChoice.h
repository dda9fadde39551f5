#pragma once

#include "platform/UsbPrinters.h"

#include <optional>
#include <string>
#include <vector>

// The USB printer the link opens: the one that [Ports] "USB" of Printer.ini pins (a
// device path, or VID:PID[:serial]), else the first active printer in name order. Opens
// it write-only; -1, with the cause recorded (link/OpeningFailure.h), when there is none
// or it cannot be opened. Printers after a chosen one that fails are not tried.
int OpenChosenUsbPrinter();

// The USB printers present, in name order, and the node of the one OpenChosenUsbPrinter
// would open; no node when it would fail.
struct UsbPrinterChoices {
    std::vector<UsbPrinterDevice> printers;
    std::optional<std::string> chosen;
};
UsbPrinterChoices ListUsbPrinterChoices();
