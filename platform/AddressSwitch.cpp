// The program's side of the address switch: it asks the helper program.
#include "platform/AddressSwitch.h"

#include "platform/ProcessLaunch.h"

#include <unistd.h>

#include <climits>
#include <mutex>

namespace {

// The helper answers at once; the limit only guards against one that hangs.
constexpr int kHelperLimitMilliseconds = 10000;

// Guards the path below, which is empty until it is set or first asked for.
std::mutex programMutex;
std::string program;

std::string Dotted(uint32_t address) {
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

// Keeps the folder with its slash: /opt/app/panel gives /opt/app/ plus the name. When the link
// cannot be read, the bare name is returned.
std::string BesideThisProgram(const std::string &name) {
    char path[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return name;
    }
    const std::string executable(path, static_cast<size_t>(length));
    return executable.substr(0, executable.rfind('/') + 1) + name;
}

// Translates the helper's exit status. -1 cannot be an exit status and is taken as a failure to
// start; kSwitchFailed and any unlisted value become Failed.
AddressSwitchResult Run(std::vector<std::string> arguments) {
    switch (RunToEnd({AddressSwitchProgram(), std::move(arguments)}, kHelperLimitMilliseconds)) {
        case kSwitchDone:
            return AddressSwitchResult::Done;
        case kSwitchAlreadyThere:
            return AddressSwitchResult::AlreadyThere;
        case kSwitchNotThere:
            return AddressSwitchResult::NotThere;
        case kSwitchNotPermitted:
            return AddressSwitchResult::NotPermitted;
        case kSwitchRefused:
            return AddressSwitchResult::Refused;
        case -1:
            return AddressSwitchResult::HelperMissing;
        default:
            return AddressSwitchResult::Failed;
    }
}

}  // namespace

void SetAddressSwitchProgram(std::string path) {
    std::lock_guard lock(programMutex);
    program = std::move(path);
}

// The default is worked out once and kept. Setting an empty path makes the next call work it out
// again.
std::string AddressSwitchProgram() {
    std::lock_guard lock(programMutex);
    if (program.empty()) {
        program = BesideThisProgram("korvex-address-switch");
    }
    return program;
}

AddressSwitchResult AddTemporaryAddress(const std::string &interfaceName, uint32_t address,
                                        uint32_t lifetimeSeconds) {
    return Run({"add", interfaceName, Dotted(address), std::to_string(lifetimeSeconds)});
}

AddressSwitchResult RemoveTemporaryAddress(const std::string &interfaceName, uint32_t address) {
    return Run({"remove", interfaceName, Dotted(address)});
}
