#pragma once

#include "platform/DeviceAccess.h"

#include <string>

// Why the last opening of a serial, parallel or USB device on this thread failed, kept
// so that the failure text can say it after the program's own words.
enum class OpeningCause {
    None,
    System,            // the system refused the device: error holds errno
    Framing,           // a serial framing Linux cannot set
    NotAPort,          // a parallel name that leads to neither a character device nor a FIFO
    UsbPinUnmatched,   // no USB printer present matches the [Ports] USB pin
    UsbPinUnreadable,  // the [Ports] USB value is neither a path nor VID:PID[:serial]
};

struct OpeningFailure {
    OpeningCause cause = OpeningCause::None;
    std::string path;  // the device path, or the pin as written
    int error = 0;
    bool readWrite = false;     // the opening asked for reading and writing
    DeviceOwnership ownership;  // read from the device when the system denied access
    int dataBits = 8;
};

// The record of this thread; every device opening clears it first.
void ClearOpeningFailure();
// A refusal by the system: errno of the failed open, with the device's owner and group
// read when access was denied.
void RecordSystemOpeningFailure(const std::string &path, int error, bool readWrite);
void RecordFramingFailure(const std::string &path, int dataBits);
void RecordNotAPortFailure(const std::string &path);
// cause: UsbPinUnmatched or UsbPinUnreadable.
void RecordUsbPinFailure(OpeningCause cause, const std::string &pin);
const OpeningFailure &LastOpeningFailure();

// The cause as it follows the failure text: " (" + cause + ")" in the language of
// IsChinese, with the device path and the remedy. Empty when there is no cause.
std::u16string OpeningFailureText(const OpeningFailure &failure);
std::u16string LastOpeningFailureText();
