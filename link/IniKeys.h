/*
 * Passes a key's section, name and default to the link's ini functions, with ReadKey and WriteKey
 * overloaded so that the key's type picks whole numbers or text; writing leaves the default
 * unused.
 */
#pragma once

#include <string>
#include <string_view>

#include "link/Settings.h"

// A Printer.ini key with its section and default, so that windows name keys, not strings.

struct IniIntKey {
    // The views own nothing, so the text behind them must outlive the key, as string literals do.
    std::u16string_view section;
    std::u16string_view key;
    int defaultValue;
};

struct IniTextKey {
    std::u16string_view section;
    std::u16string_view key;
    std::u16string_view defaultValue;
};

inline int ReadKey(const IniIntKey &key) {
    return ReadIniInt(std::u16string(key.section), std::u16string(key.key), key.defaultValue);
}
inline bool WriteKey(const IniIntKey &key, int value) {
    return WriteIniInt(std::u16string(key.section), std::u16string(key.key), value);
}
inline std::u16string ReadKey(const IniTextKey &key) {
    return ReadIniText(std::u16string(key.section), std::u16string(key.key),
                       std::u16string(key.defaultValue));
}
inline bool WriteKey(const IniTextKey &key, const std::u16string &text) {
    return WriteIniText(std::u16string(key.section), std::u16string(key.key), text);
}
