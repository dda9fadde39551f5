#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/virtual-printer/PrinterState.h"

namespace vprinter {

inline constexpr size_t kFindLength = 10;
inline constexpr size_t kFoundLength = 34;
inline constexpr size_t kSaveLength = 33;

enum class DatagramKind { Ignored, Find, Save };

struct DatagramOutcome {
    DatagramKind kind = DatagramKind::Ignored;
    bool identityChanged = false;
    std::vector<uint8_t> reply;  // to the sender's address and port; empty for none
    std::string meaning;         // one line for the discovery log
};

// The FOUND datagram that describes identity.
std::vector<uint8_t> BuildFound(const NetworkIdentity &identity);

// One datagram received on the discovery port: "QV0001FIND" (exactly 10 bytes) is
// answered with FOUND; a 33-byte "QV0001SAVE" that carries this printer's MAC takes its
// IP address, mask, gateway and DHCP flag. Anything else changes nothing.
DatagramOutcome HandleDatagram(NetworkIdentity &identity, std::span<const uint8_t> datagram);

// A printer answers a computer outside its own subnet by broadcast, since it has no route
// to it; one on the loopback (the same machine) is always answered directly. The asker's
// address in host order.
bool AnswerByBroadcast(const NetworkIdentity &identity, uint32_t asker);

}  // namespace vprinter
