/*
 * Checks two computations on a serial line's settings: the termios flags for its framing, and
 * which modem lines to change on opening. Both run from tables of cases whose settings are built
 * by Line, and no serial device is opened. The two agree on bad framing: four data bits give no
 * flags and leave DTR and RTS alone.
 */
#include "platform/SerialDevice.h"

#include <asm/termbits.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct FramingCase {
    const char *name;
    SerialLine line;
    bool valid;
    // Compared only when valid is true; refused cases carry a 0 that is not looked at.
    uint32_t flags;
};
void PrintTo(const FramingCase &c, std::ostream *out) {
    *out << c.name;
}

// The cases below show the codes: parity 0 to 4 is none, odd, even, mark and space, and stopBits
// 0, 1 and 2 is one, one and a half, and two.
SerialLine Line(uint8_t dataBits, uint8_t parity, uint8_t stopBits, bool flow = false) {
    SerialLine line;
    line.dataBits = dataBits;
    line.parity = parity;
    line.stopBits = stopBits;
    line.hardwareFlow = flow;
    return line;
}

class SerialFramingFlagsTest : public ::testing::TestWithParam<FramingCase> {};

TEST_P(SerialFramingFlagsTest, FlagsForTheLine) {
    // Starts with stray bits set, so a function that merely added its flags to the old value would
    // fail the comparison.
    uint32_t flags = 0xDEAD;
    EXPECT_EQ(SerialFramingFlags(GetParam().line, flags), GetParam().valid);
    if (GetParam().valid) {
        EXPECT_EQ(flags, GetParam().flags);
    }
}

// Mark and space parity both need CMSPAR with PARENB, and PARODD tells mark from space. One and a
// half stop bits share CSTOPB with two. Values just outside the ranges, such as 4 and 9 data bits,
// parity 5 and stop code 3, are refused.
INSTANTIATE_TEST_SUITE_P(
    Framings, SerialFramingFlagsTest,
    ::testing::Values(FramingCase{"EightNoneOne", Line(8, 0, 0), true, CS8},
                      FramingCase{"SevenOddOne", Line(7, 1, 0), true, CS7 | PARENB | PARODD},
                      FramingCase{"SevenEvenTwo", Line(7, 2, 2), true, CS7 | PARENB | CSTOPB},
                      FramingCase{"SixMark", Line(6, 3, 0), true, CS6 | PARENB | CMSPAR | PARODD},
                      FramingCase{"FiveSpace", Line(5, 4, 0), true, CS5 | PARENB | CMSPAR},
                      FramingCase{"OneAndAHalfIsTwo", Line(8, 0, 1), true, CS8 | CSTOPB},
                      FramingCase{"HardwareFlow", Line(8, 0, 0, true), true, CS8 | CRTSCTS},
                      FramingCase{"FourDataBits", Line(4, 0, 0), false, 0},
                      FramingCase{"NineDataBits", Line(9, 0, 0), false, 0},
                      FramingCase{"UnknownParity", Line(8, 5, 0), false, 0},
                      FramingCase{"UnknownStopBits", Line(8, 0, 3), false, 0}),
    [](const auto &info) { return std::string(info.param.name); });

struct ModemLinesCase {
    const char *name;
    SerialLine line;
    bool raiseDtr;
    bool dropRts;
};
void PrintTo(const ModemLinesCase &c, std::ostream *out) {
    *out << c.name;
}

class ModemLinesForOpeningTest : public ::testing::TestWithParam<ModemLinesCase> {};

TEST_P(ModemLinesForOpeningTest, DtrRaisedAndRtsDropped) {
    const OpeningModemLines lines = ModemLinesForOpening(GetParam().line);
    EXPECT_EQ(lines.raiseDtr, GetParam().raiseDtr);
    EXPECT_EQ(lines.dropRts, GetParam().dropRts);
}

// Hardware flow control does not change the outcome: RTS is dropped with it or without it. Only
// the line with unusable framing yields false for both.
INSTANTIATE_TEST_SUITE_P(Openings, ModemLinesForOpeningTest,
                         ::testing::Values(ModemLinesCase{"WithoutFlow", Line(8, 0, 0), true, true},
                                           ModemLinesCase{"HardwareFlowOnlyWaitsForCts",
                                                          Line(8, 0, 0, true), true, true},
                                           ModemLinesCase{"SevenEvenTwoWithFlow",
                                                          Line(7, 2, 2, true), true, true},
                                           ModemLinesCase{"UnusableFramingTouchesNoLine",
                                                          Line(4, 0, 0, true), false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
