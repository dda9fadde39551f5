/*
 * Gives the configuration windows one shared definition of each stored setting, by section and key
 * name.
 */
#pragma once

#include "link/IniKeys.h"

// The Printer.ini keys of the configuration windows.
namespace keys {

inline constexpr IniIntKey kCodePage{u"CodePage Select", u"CodePage", 936};

inline constexpr IniIntKey kBlackMarkCut{u"SET", u"BLMLCUT", 20};
inline constexpr IniIntKey kBlackMarkPrintStart{u"SET", u"BLMPRTCUT", 20};
inline constexpr IniIntKey kBlackMarkMaxLength{u"SET", u"BLMMAX", 300};
inline constexpr IniIntKey kBlackMarkWidth{u"SET", u"BLMWITCH", 10};

// Each DIP window keeps all its switches packed in one number; 0 puts every two-way switch on its
// first choice.
inline constexpr IniIntKey kP58Switches{u"SET", u"P58SW", 0};
inline constexpr IniIntKey kP76ESwitches{u"SET", u"P76ESW", 0};
inline constexpr IniIntKey kP80Switches{u"SET", u"P80SW", 0};

inline constexpr IniTextKey kBluetoothName{u"SET", u"BtName", u"Gavomelk63"};
inline constexpr IniTextKey kBluetoothPin{u"SET", u"BtPinKey", u"704938"};

}  // namespace keys
