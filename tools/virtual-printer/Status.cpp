/*
 * Turns the printer's conditions (paper, cover, drawer, errors) into the bit patterns of its
 * status answers. StatusReply gives a set override whole and otherwise the bytes of StatusBytes,
 * while RealTimeStatus and SensorStatus each encode one byte for a numbered request. The functions
 * read only their arguments and keep no state.
 */
#include "tools/virtual-printer/Status.h"

namespace vprinter {

namespace {

constexpr uint8_t Bit(bool condition, uint8_t mask) {
    return condition ? mask : 0;
}

constexpr uint8_t kAlwaysSetS0 = 0x10;
constexpr uint8_t kRealTimeFixedBits = 0x12;

bool AnyError(const StatusConditions &s) {
    return s.recoverableError || s.unrecoverableError || s.cutterError;
}

}  // namespace

// The drawer bit is set while the drawer is closed, the reverse of the others: with no condition
// set s0 is 10 | 04 = 14, and an open drawer leaves 10.
std::array<uint8_t, 4> StatusBytes(const StatusConditions &s) {
    const uint8_t s0 = kAlwaysSetS0 | Bit(!s.drawerOpen, 0x04) | Bit(s.offline, 0x08) |
                       Bit(s.coverOpen, 0x20) | Bit(s.feedButton, 0x40);
    const uint8_t s1 =
        Bit(s.cutterError, 0x08) | Bit(s.unrecoverableError, 0x20) | Bit(s.recoverableError, 0x40);
    const uint8_t s2 = Bit(s.paperNearEnd, 0x03) | Bit(s.paperOut, 0x0C);
    return {s0, s1, s2, 0x00};
}

std::vector<uint8_t> StatusReply(const PrinterState &state) {
    if (!state.statusBytesOverride.empty()) {
        return state.statusBytesOverride;
    }
    const auto bytes = StatusBytes(state.status);
    return {bytes.begin(), bytes.end()};
}

// For another n reply keeps its old value, so look at the result first. Paper out alone with n = 4
// gives 12 | 60 = 72.
bool RealTimeStatus(int n, const StatusConditions &s, uint8_t &reply) {
    switch (n) {
        case 1:
            reply = kRealTimeFixedBits | Bit(!s.drawerOpen, 0x04) | Bit(s.offline, 0x08) |
                    Bit(s.feedButton, 0x40);
            return true;
        case 2:
            reply = kRealTimeFixedBits | Bit(s.coverOpen, 0x04) | Bit(s.feedButton, 0x08) |
                    Bit(s.paperOut, 0x20) | Bit(AnyError(s), 0x40);
            return true;
        case 3:
            reply = kRealTimeFixedBits | Bit(s.cutterError, 0x08) |
                    Bit(s.unrecoverableError, 0x20) | Bit(s.recoverableError, 0x40);
            return true;
        case 4:
            reply = kRealTimeFixedBits | Bit(s.paperNearEnd, 0x0C) | Bit(s.paperOut, 0x60);
            return true;
        default:
            return false;
    }
}

bool SensorStatus(int n, const StatusConditions &s, uint8_t &reply) {
    switch (n) {
        case 1:
        case 49:
            // Near end and out together give 03 | 0C = 0F.
            reply = Bit(s.paperNearEnd, 0x03) | Bit(s.paperOut, 0x0C);
            return true;
        case 2:
        case 50:
            reply = Bit(!s.drawerOpen, 0x01);
            return true;
        default:
            return false;
    }
}

}  // namespace vprinter
