#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/qr/core/QrPrintBlocks.h"

// What the QR window and the encoder library it loads at run time agree on.

inline constexpr const char *kEncoderLibraryName = "libEnCodeQr.so";
inline constexpr const char *kSetQrConFileName = "SetQrConFile";
inline constexpr const char *kEnQrTextName = "EnQrText";
using SetQrConFileFunction = void (*)(const char *path);
using EnQrTextFunction = const char *(*)(const char *text, const char *option);

// The bitmap the library writes and the copy of the text the window leaves, both in the
// folder of Printer.ini.
inline constexpr const char *kQrBitmapName = "TempQr.bmp";
inline constexpr const char *kQrTextFileName = "temp.txt";

// Section "QR" of Printer.ini, written by the window before each preview and read by the
// library.
struct QrSettingKey {
    const char16_t *section;
    const char16_t *key;
    const char16_t *defaultValue;
    size_t bufferSize;  // the window keeps at most bufferSize - 1 characters
};
inline constexpr QrSettingKey kQrEccLevelKey{u"QR", u"ECCLevel", u"25%", 5};
inline constexpr QrSettingKey kQrScaleKey{u"QR", u"Scale", u"2", 16};

// The library's answer counts as failure when it is null, empty or sorts at or before
// "(null)" byte by byte.
bool EncoderSucceeded(const char *result);

// The window doubles every backslash of the settings path it hands over; the library
// undoes it, so that a folder whose name holds a backslash still names the same file.
std::string DoubleBackslashes(std::string_view path);
std::string UndoubleBackslashes(std::string_view path);

// "7%", "15%", "25%", "30%".
std::u16string_view ErrorCorrectionText(QrErrorCorrection level);
std::optional<QrErrorCorrection> ErrorCorrectionFromText(std::u16string_view text);
// Leading decimal digits, as the settings reader reads integers; nothing when there are
// none or the value lies outside 1 to 16.
std::optional<int> ModuleSizeFromText(std::u16string_view text);
