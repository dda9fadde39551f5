/*
 * Turns a COM or LPT name into a Linux device path by arithmetic alone: the digits after the
 * prefix are parsed first, then the number picks a device family and an index within it. Whether
 * the device exists is not looked at.
 */
#include "platform/PortNames.h"

#include <optional>

namespace {

// The number after prefix ("COM12" -> 12, "com12" too, as device names know no case);
// none when anything else follows or it is 0.
std::optional<int> PortNumber(std::u16string_view name, std::u16string_view prefix) {
    // One to three digits may follow the prefix, so number stays at 999 or below.
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 3) {
        return std::nullopt;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        char16_t c = name[i];
        if ((c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c) != prefix[i]) {
            return std::nullopt;
        }
    }
    int number = 0;
    for (char16_t c : name.substr(prefix.size())) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        number = number * 10 + (c - u'0');
    }
    if (number == 0) {
        return std::nullopt;
    }
    return number;
}

}  // namespace

std::string DefaultPortDevice(std::u16string_view name) {
    if (auto com = PortNumber(name, u"COM")) {
        int n = *com - 1;
        if (n < 32) {
            return "/dev/ttyS" + std::to_string(n);
        }
        // COM33 gives n = 32 and so /dev/ttyUSB0; COM64 gives n = 63 and /dev/ttyUSB31.
        if (n < 64) {
            return "/dev/ttyUSB" + std::to_string(n - 32);
        }
        if (n < 96) {
            return "/dev/ttyACM" + std::to_string(n - 64);
        }
        return {};
    }
    if (auto lpt = PortNumber(name, u"LPT"); lpt && *lpt <= 3) {
        return "/dev/lp" + std::to_string(*lpt - 1);
    }
    return {};
}
