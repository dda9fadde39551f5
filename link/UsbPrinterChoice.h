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

// The node of printers that OpenChosenUsbPrinter would open; nothing when it would fail.
std::optional<std::string> ChosenUsbPrinterNode(const std::vector<UsbPrinterDevice> &printers);
