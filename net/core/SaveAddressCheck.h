#pragma once

#include <cstdint>
#include <string>

// Whether the addresses of a SAVE are ones a printer can live with. A printer told an
// unusable address (0.0.0.0 above all) can no longer be reached, not even to be given
// another one, so such a SAVE is never sent. Addresses with the first octet most
// significant.
enum class SaveRefusal {
    None,
    UnspecifiedIp,         // 0.0.0.0
    LoopbackIp,            // 127.0.0.0/8
    MulticastIp,           // 224.0.0.0/4
    BroadcastIp,           // 255.255.255.255, or the subnet's own broadcast address
    MaskNotContiguous,     // ones not all in front of the zeros, or no ones at all
    GatewayOutsideSubnet,  // the gateway is not in the printer's subnet
};

SaveRefusal CheckSaveAddresses(uint32_t ip, uint32_t mask, uint32_t gateway);

// The reason in the language of IsChinese, ending with the note that nothing was sent.
std::u16string SaveRefusalText(SaveRefusal refusal, uint32_t ip, uint32_t mask, uint32_t gateway);

// "192.168.1.5".
std::u16string DottedAddress(uint32_t address);
