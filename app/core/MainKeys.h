#pragma once

#include "link/IniKeys.h"

// Keys of the main window's own in Printer.ini, beside those LoadMainSettings reads.
namespace keys {

inline constexpr IniIntKey kFullView{u"Printer Set", u"Full View", 0};

}  // namespace keys
