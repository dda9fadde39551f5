/*
 * Converts between the chosen positions of a switch window and the one byte the printer takes, and
 * wraps that byte for the command and for Printer.ini. PackSwitches and UnpackSwitches both walk
 * the table in order, so position i belongs to switch i, and both test a choice's condition
 * through Applies. No state is kept between calls.
 */
#include "config/core/DipSwitches.h"

#include <cstddef>

namespace {

constexpr uint8_t kFunctionDipSwitches = 0xBF;

bool Applies(const DipChoice &choice, uint8_t switches) {
    return (switches & choice.whenMask) == choice.whenBits;
}

// Returns a reference into dip, so the table must outlive it. dip needs at least one choice, since
// choice 0 is the fallback.
const DipChoice &Chosen(const DipSwitch &dip, const DipPositions &positions, size_t index) {
    const int position = index < positions.size() ? positions[index] : 0;
    const bool valid = position >= 0 && static_cast<size_t>(position) < dip.choices.size();
    return dip.choices[valid ? static_cast<size_t>(position) : 0];
}

}  // namespace

Block DipSwitchCommand(uint8_t switches) {
    return VendorBlock(kFunctionDipSwitches, {switches, NUL});
}

int StoredSwitchValue(uint8_t switches) {
    return static_cast<int8_t>(switches);
}
uint8_t SwitchesFromStored(int stored) {
    return static_cast<uint8_t>(stored & 0xFF);
}

uint8_t PackSwitches(const DipTable &table, const DipPositions &positions) {
    // The unconditional bits first: the conditions of the others are on them.
    uint8_t plain = 0;
    for (size_t i = 0; i < table.switches.size(); ++i) {
        const DipChoice &choice = Chosen(table.switches[i], positions, i);
        if (choice.whenMask == 0) {
            plain |= choice.bits;
        }
    }
    uint8_t switches = plain;
    for (size_t i = 0; i < table.switches.size(); ++i) {
        const DipChoice &choice = Chosen(table.switches[i], positions, i);
        // Tested against plain, not the growing switches, so table order does not matter and one
        // conditional choice cannot enable another.
        if (choice.whenMask != 0 && Applies(choice, plain)) {
            switches |= choice.bits;
        }
    }
    return switches;
}

DipPositions UnpackSwitches(const DipTable &table, uint8_t switches) {
    DipPositions positions;
    for (const DipSwitch &dip : table.switches) {
        int position = 0;
        if (dip.opensAt >= 0) {
            position = dip.opensAt;
        } else {
            for (size_t c = 0; c < dip.choices.size(); ++c) {
                const DipChoice &choice = dip.choices[c];
                // A choice whose condition fails is passed over even when its bits match, so two
                // choices may share bits under different conditions.
                if (Applies(choice, switches) && (switches & dip.mask) == choice.bits) {
                    position = static_cast<int>(c);
                    break;
                }
            }
        }
        positions.push_back(position);
    }
    return positions;
}
