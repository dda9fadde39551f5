#pragma once

#include <cstdint>
#include <string>

namespace vprinter {

// Whether this thread runs in a network namespace other than the machine's own: other
// than that of process 1, or, where process 1 may not be looked at, than that of this
// process's main thread or of a process above it (the one that made the namespace).
// Changing an interface is allowed only there.
bool InPrivateNetworkNamespace();

// Gives the interface that holds oldIp the address newIp with the mask instead
// (addresses in host order), as a printer does after a SAVE. Returns an empty text and
// the interface's name, or the reason it could not.
std::string MoveInterfaceAddress(uint32_t oldIp, uint32_t newIp, uint32_t mask,
                                 std::string &interfaceName);

}  // namespace vprinter
