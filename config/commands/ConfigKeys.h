/*
 * Describes each ini setting as a typed constant and reads or writes it through two pairs of
 * overloads. The type of the key picks the integer or the text form, so a caller cannot mix them
 * up. The default travels with the key and is used only for reading.
 */
#pragma once

#include <string>
#include <string_view>

#include "link/Settings.h"

// The Printer.ini keys of the configuration windows, each with its section and default.

struct IniIntKey {
    // These are views, so they must refer to text that lives as long as the key; the constants
    // below use literals.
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
// Returns false for a failed write, which the caller has to report.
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

namespace keys {

// The section and key texts are the names in the file. Changing one leaves values saved under the
// old name unread.
inline constexpr IniIntKey kCodePage{u"CodePage Select", u"CodePage", 936};

inline constexpr IniIntKey kBlackMarkCut{u"SET", u"BLMLCUT", 20};
inline constexpr IniIntKey kBlackMarkPrintStart{u"SET", u"BLMPRTCUT", 20};
inline constexpr IniIntKey kBlackMarkMaxLength{u"SET", u"BLMMAX", 300};
inline constexpr IniIntKey kBlackMarkWidth{u"SET", u"BLMWITCH", 10};

// Each model has its own key, so setting one printer's switches leaves the others' stored bytes
// alone.
inline constexpr IniIntKey kP58Switches{u"SET", u"P58SW", 0};
inline constexpr IniIntKey kP76ESwitches{u"SET", u"P76ESW", 0};
inline constexpr IniIntKey kP80Switches{u"SET", u"P80SW", 0};

inline constexpr IniTextKey kBluetoothName{u"SET", u"BtName", u"Gavomelk63"};
inline constexpr IniTextKey kBluetoothPin{u"SET", u"BtPinKey", u"704938"};

// The printer's own network parameters (section "NET").
inline constexpr IniTextKey kNetIp{u"NET", u"IPADDR", u"192.168.123.100"};
inline constexpr IniTextKey kNetMask{u"NET", u"MASK", u"255.255.255.0"};
inline constexpr IniTextKey kNetGateway{u"NET", u"GATE", u"192.168.123.1"};
inline constexpr IniTextKey kNetSsid{u"NET", u"SSID", u"Gavomelk63"};
inline constexpr IniTextKey kNetKey{u"NET", u"KEY", u"Gavomelk63"};
inline constexpr IniIntKey kNetSecurityType{u"NET", u"KEYT", 6};

}  // namespace keys
