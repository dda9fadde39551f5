#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/virtual-printer/PrinterState.h"

namespace vprinter {

// The four bytes s0 s1 s2 s3 that answer the status request 1B 76 00 on the
// configuration port (and on the print links):
//   s0: 10 always; 04 while the drawer is closed; 08 offline; 20 cover open; 40 feed button
//   s1: 08 cutter error; 20 unrecoverable error; 40 recoverable error
//   s2: 03 paper near end; 0C paper out
//   s3: 00
// The network status monitor lights its drawer lamp red while 04 is clear.
std::array<uint8_t, 4> StatusBytes(const StatusConditions &status);
// The answer to 1B 76 00: the override when one is set, otherwise the four bytes above.
std::vector<uint8_t> StatusReply(const PrinterState &state);

// DLE EOT n (n = 1 printer, 2 offline cause, 3 error cause, 4 roll paper sensor); a byte
// with bits 1 and 4 set as the fixed bits of the reply. Other n: no answer.
bool RealTimeStatus(int n, const StatusConditions &status, uint8_t &reply);

// GS r n (1 or 49 paper sensor, 2 or 50 drawer); other n: no answer.
bool SensorStatus(int n, const StatusConditions &status, uint8_t &reply);

}  // namespace vprinter
