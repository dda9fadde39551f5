#pragma once

#include "link/IniKeys.h"

// The printer's own network parameters, kept in section "NET" of Printer.ini.
namespace keys {

inline constexpr IniTextKey kNetIp{u"NET", u"IPADDR", u"192.168.123.100"};
inline constexpr IniTextKey kNetMask{u"NET", u"MASK", u"255.255.255.0"};
inline constexpr IniTextKey kNetGateway{u"NET", u"GATE", u"192.168.123.1"};
inline constexpr IniTextKey kNetSsid{u"NET", u"SSID", u"Gavomelk63"};
inline constexpr IniTextKey kNetKey{u"NET", u"KEY", u"Gavomelk63"};
inline constexpr IniIntKey kNetSecurityType{u"NET", u"KEYT", 6};

}  // namespace keys
