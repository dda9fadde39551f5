#include "config/core/DipSwitches.h"

namespace {

constexpr uint8_t kFunctionDipSwitches = 0xBF;

constexpr uint8_t kBit0 = 0x01;
constexpr uint8_t kBit1 = 0x02;
constexpr uint8_t kBit2 = 0x04;
constexpr uint8_t kBit3 = 0x08;
constexpr uint8_t kBit4 = 0x10;
constexpr uint8_t kBit5 = 0x20;
constexpr uint8_t kBit6 = 0x40;
constexpr uint8_t kBit7 = 0x80;

uint8_t If(int position, uint8_t bit) {
    return position != 0 ? bit : 0;
}
int Has(uint8_t switches, uint8_t bit) {
    return (switches & bit) != 0 ? 1 : 0;
}

// Bits 6 and 7 of the P80 byte for each speed of the list.
uint8_t SpeedBits(P80Speed speed) {
    switch (speed) {
        case P80Speed::B9600:
            return kBit6;
        case P80Speed::B38400:
            return kBit6 | kBit7;
        case P80Speed::B115200:
            return kBit7;
        case P80Speed::B19200:
            break;
    }
    return 0;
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

uint8_t PackP80(const P80Switches &s) {
    return If(s.cutter, kBit0) | If(s.beep, kBit1) | If(s.paper58, kBit2) |
           If(s.chineseMode, kBit3) | If(s.charsPerLine, kBit4) | If(s.cutterWithDrawer, kBit5) |
           SpeedBits(s.speed);
}

P80Switches UnpackP80(uint8_t switches) {
    P80Switches s;
    s.cutter = Has(switches, kBit0);
    s.beep = Has(switches, kBit1);
    s.paper58 = Has(switches, kBit2);
    s.chineseMode = Has(switches, kBit3);
    s.charsPerLine = Has(switches, kBit4);
    s.cutterWithDrawer = Has(switches, kBit5);
    s.speed = P80Speed::B115200;
    return s;
}

uint8_t PackP76E(const P76ESwitches &s) {
    // Bit 7 picks the wider of the two line lengths that belong to the chosen paper; a
    // line length of the other paper leaves it clear.
    const P76ECharsPerLine wide =
        s.paper58 != 0 ? P76ECharsPerLine::C30_25 : P76ECharsPerLine::C40_33;
    return If(s.blackMark, kBit0) | If(s.cutSelect, kBit1) | If(s.cutMode, kBit2) |
           If(s.sigSelect, kBit3) | If(s.doubleByte, kBit4) | If(s.paper58, kBit6) |
           (s.charsPerLine == wide ? kBit7 : 0);
}

P76ESwitches UnpackP76E(uint8_t switches) {
    P76ESwitches s;
    s.blackMark = Has(switches, kBit0);
    s.cutSelect = Has(switches, kBit1);
    s.cutMode = Has(switches, kBit2);
    s.sigSelect = Has(switches, kBit3);
    s.doubleByte = Has(switches, kBit4);
    s.paper58 = Has(switches, kBit6);
    const bool wide = Has(switches, kBit7) != 0;
    if (s.paper58 != 0) {
        s.charsPerLine = wide ? P76ECharsPerLine::C30_25 : P76ECharsPerLine::C33_27;
    } else {
        s.charsPerLine = wide ? P76ECharsPerLine::C40_33 : P76ECharsPerLine::C42_35;
    }
    return s;
}

uint8_t PackP58(const P58Switches &s) {
    return If(s.cutter, kBit0) | If(s.cutterMode, kBit2) | If(s.density, kBit5) |
           If(s.beeper, kBit6) | If(s.cutterWithDrawer, kBit7);
}

P58Switches UnpackP58(uint8_t switches) {
    P58Switches s;
    s.cutter = Has(switches, kBit0);
    s.cutterMode = Has(switches, kBit2);
    s.density = Has(switches, kBit5);
    s.beeper = Has(switches, kBit6);
    s.cutterWithDrawer = Has(switches, kBit7);
    return s;
}
