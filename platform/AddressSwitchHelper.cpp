// The side of the address switch that runs inside korvex-address-switch.
#include "platform/AddressSwitch.h"

#include "platform/InterfaceAddresses.h"

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace {

// Ten characters hold the largest 32-bit number. from_chars takes no sign or blank for an unsigned
// value and reports overflow, and comparing stop with end refuses trailing characters such as in
// "12a".
std::optional<uint32_t> Decimal(const std::string &text, uint32_t largest) {
    if (text.empty() || text.size() > 10) {
        return std::nullopt;
    }
    uint32_t value = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || value > largest) {
        return std::nullopt;
    }
    return value;
}

std::optional<uint32_t> DottedDecimal(const std::string &text) {
    uint32_t address = 0;
    size_t at = 0;
    for (int octet = 0; octet < 4; ++octet) {
        // The last octet runs to the end of the text, so in "1.2.3.4.5" it is "4.5", which Decimal
        // refuses. "1.2.3" fails earlier, for want of a third dot.
        const size_t dot = octet < 3 ? text.find('.', at) : text.size();
        if (dot == std::string::npos || dot - at < 1 || dot - at > 3) {
            return std::nullopt;
        }
        const std::optional<uint32_t> value = Decimal(text.substr(at, dot - at), 255);
        if (!value) {
            return std::nullopt;
        }
        address = (address << 8) | *value;
        at = dot + 1;
    }
    return address;
}

// The socket carries no traffic; it only gives ioctl something to ask through. An interface whose
// flags cannot be read counts as unusable.
bool IsUpAndNotLoopback(const std::string &name) {
    const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0) {
        return false;
    }
    ifreq request{};
    // Copies the terminating zero as well, and relies on the parser having refused names of
    // IFNAMSIZ or more characters.
    std::memcpy(request.ifr_name, name.c_str(), name.size() + 1);
    const bool read = ioctl(probe, SIOCGIFFLAGS, &request) == 0;
    close(probe);
    return read && (request.ifr_flags & IFF_UP) != 0 && (request.ifr_flags & IFF_LOOPBACK) == 0;
}

AddressSwitchExit FromError(int error) {
    switch (error) {
        case 0:
            return kSwitchDone;
        case EPERM:
        case EACCES:
            return kSwitchNotPermitted;
        case EEXIST:
            return kSwitchAlreadyThere;
        case EADDRNOTAVAIL:
            return kSwitchNotThere;
        default:
            return kSwitchFailed;
    }
}

}  // namespace

bool IsTemporaryAddressForm(uint32_t address) {
    const uint32_t host = address & 0xFF;
    return host >= 252 && host <= 254;
}

std::optional<AddressSwitchRequest> ParseAddressSwitchArguments(
    const std::vector<std::string> &arguments) {
    // Makes the accesses to the first three arguments below valid, whatever the command is.
    if (arguments.size() < 3) {
        return std::nullopt;
    }
    AddressSwitchRequest request;
    if (arguments[0] == "add" && arguments.size() == 4) {
        request.add = true;
        // Accepts 1 to 600 seconds. Zero is refused apart, since Decimal only checks the upper
        // limit.
        const std::optional<uint32_t> lifetime = Decimal(arguments[3], kLongestTemporaryLifetime);
        if (!lifetime || *lifetime == 0) {
            return std::nullopt;
        }
        request.lifetimeSeconds = *lifetime;
    } else if (arguments[0] == "remove" && arguments.size() == 3) {
        request.add = false;
    } else {
        return std::nullopt;
    }
    request.interfaceName = arguments[1];
    // IFNAMSIZ counts the terminating zero, so a name must be shorter than it.
    if (request.interfaceName.empty() || request.interfaceName.size() >= IFNAMSIZ ||
        request.interfaceName.find_first_of("/ \t\n") != std::string::npos) {
        return std::nullopt;
    }
    const std::optional<uint32_t> address = DottedDecimal(arguments[2]);
    if (!address || !IsTemporaryAddressForm(*address)) {
        return std::nullopt;
    }
    request.address = *address;
    return request;
}

AddressSwitchExit CarryOutAddressSwitch(const AddressSwitchRequest &request) {
    const unsigned index = if_nametoindex(request.interfaceName.c_str());
    if (index == 0) {
        return kSwitchRefused;
    }
    if (request.add) {
        // Asked for adding only, so an address can still be taken away after its interface has
        // gone down.
        if (!IsUpAndNotLoopback(request.interfaceName)) {
            return kSwitchRefused;
        }
        return FromError(AddInterfaceAddress(index, request.address, kTemporaryPrefixLength,
                                             request.lifetimeSeconds));
    }
    for (const InterfaceAddress &held : ReadInterfaceAddresses()) {
        // Interface, address and prefix length must all agree; the same address held with another
        // prefix length is passed over.
        if (held.interfaceIndex != index || held.address != request.address ||
            held.prefixLength != kTemporaryPrefixLength) {
            continue;
        }
        // An address without a limited lifetime was not added by this helper, whose additions
        // always carry one, so it is left in place.
        if (held.permanent || held.validSeconds == kForeverLifetime) {
            return kSwitchRefused;
        }
        return FromError(DeleteInterfaceAddress(index, request.address, kTemporaryPrefixLength));
    }
    return kSwitchNotThere;
}
