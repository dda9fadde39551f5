// libFuzzer target: any datagram leaves the identity alone unless it is a SAVE for this
// printer, and only a FIND is answered, always with 34 bytes.
#include <cstddef>
#include <cstdint>

#include "tools/virtual-printer/Discovery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    vprinter::NetworkIdentity identity;
    const vprinter::NetworkIdentity before = identity;
    const vprinter::DatagramOutcome outcome = vprinter::HandleDatagram(identity, {data, size});
    const bool unchanged = identity.ip == before.ip && identity.mask == before.mask &&
                           identity.gateway == before.gateway && identity.dhcp == before.dhcp &&
                           identity.mac == before.mac && identity.tcpPort == before.tcpPort;
    if (outcome.kind != vprinter::DatagramKind::Save && !unchanged) {
        __builtin_trap();
    }
    if ((outcome.kind == vprinter::DatagramKind::Find) != !outcome.reply.empty()) {
        __builtin_trap();
    }
    if (!outcome.reply.empty() && outcome.reply.size() != vprinter::kFoundLength) {
        __builtin_trap();
    }
    return 0;
}
