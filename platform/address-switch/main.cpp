// korvex-address-switch: the one program of KORVEX that may change a network adapter.
// It carries CAP_NET_ADMIN (setcap cap_net_admin+ep) so that the window program needs
// no privilege at all, and does only what platform/AddressSwitch.h describes.
#include "platform/AddressSwitch.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char **argv) {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const std::optional<AddressSwitchRequest> request = ParseAddressSwitchArguments(arguments);
    if (!request) {
        std::fputs(
            "usage: korvex-address-switch add INTERFACE a.b.c.253 SECONDS (1 to 600)\n"
            "       korvex-address-switch remove INTERFACE a.b.c.253\n"
            "       (the address ends in .252, .253 or .254; its prefix length is 24)\n",
            stderr);
        return kSwitchRefused;
    }
    return CarryOutAddressSwitch(*request);
}
