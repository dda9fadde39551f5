#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A temporary IPv4 address that puts the computer into a printer's subnet for the time of
// an address change. The change is made by the helper program korvex-address-switch,
// which alone carries CAP_NET_ADMIN and does nothing else: it adds an address a.b.c.252,
// .253 or .254 with prefix length 24 and a lifetime of at most ten minutes to an interface
// that is up and not the loopback one, and removes such an address again only while it
// still has its lifetime (so never one the system or the administrator set).

inline constexpr int kTemporaryPrefixLength = 24;
inline constexpr uint32_t kLongestTemporaryLifetime = 600;

bool IsTemporaryAddressForm(uint32_t address);

enum class AddressSwitchResult {
    Done,
    AlreadyThere,  // the interface held the address already; it is not the program's to remove
    NotThere,
    NotPermitted,  // the helper lacks CAP_NET_ADMIN
    Refused,       // not a request the helper carries out
    Failed,
    HelperMissing,  // the helper could not be started
};

AddressSwitchResult AddTemporaryAddress(const std::string &interfaceName, uint32_t address,
                                        uint32_t lifetimeSeconds);
AddressSwitchResult RemoveTemporaryAddress(const std::string &interfaceName, uint32_t address);

// The helper's path: beside the running program unless set (tests, an installed copy).
void SetAddressSwitchProgram(std::string path);
std::string AddressSwitchProgram();

// The helper's own side: its command line
//   korvex-address-switch add INTERFACE ADDRESS LIFETIME-SECONDS
//   korvex-address-switch remove INTERFACE ADDRESS
// checked strictly (dotted decimal, octets 0 to 255), and the exit statuses it ends with.
struct AddressSwitchRequest {
    bool add = true;
    std::string interfaceName;
    uint32_t address = 0;
    uint32_t lifetimeSeconds = 0;
};
std::optional<AddressSwitchRequest> ParseAddressSwitchArguments(
    const std::vector<std::string> &arguments);
enum AddressSwitchExit : int {
    kSwitchDone = 0,
    kSwitchFailed = 1,
    kSwitchRefused = 2,
    kSwitchAlreadyThere = 3,
    kSwitchNotThere = 4,
    kSwitchNotPermitted = 5,
};
AddressSwitchExit CarryOutAddressSwitch(const AddressSwitchRequest &request);
