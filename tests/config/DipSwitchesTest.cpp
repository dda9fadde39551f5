/*
 * Pins the switch byte of three printer models bit by bit, along with the command that carries it
 * and the signed number it is stored as. Each model has a struct of button positions, a Pack
 * function that turns it into the byte and an Unpack function that goes back. The way back and
 * forth can change a byte: P80 forces its speed on unpacking, and P76E and P58 drop the bits they
 * have no switch for.
 */
#include "config/core/DipSwitchTables.h"

#include "tests/config/HexBytes.h"

#include <gtest/gtest.h>

namespace {

TEST(DipSwitchCommand, IsTheSameSixBytesForEveryPrinter) {
    EXPECT_EQ(HexOf(DipSwitchCommand(0x00)), "1F 1B 1F BF 00 00");
    EXPECT_EQ(HexOf(DipSwitchCommand(0xC3)), "1F 1B 1F BF C3 00");
}

struct StoredCase {
    uint8_t switches;
    int stored;
};

class StoredSwitchTable : public ::testing::TestWithParam<StoredCase> {};

// The stored number is the byte read as signed: 0xC3 is 195, and 195 - 256 gives -61. Going back
// keeps the low eight bits, so -61 becomes 0xC3 again.
TEST_P(StoredSwitchTable, IsSignedDecimalReadBackByItsLowEightBits) {
    EXPECT_EQ(StoredSwitchValue(GetParam().switches), GetParam().stored);
    EXPECT_EQ(SwitchesFromStored(GetParam().stored), GetParam().switches);
}

INSTANTIATE_TEST_SUITE_P(SignedByte, StoredSwitchTable,
                         ::testing::Values(StoredCase{0x00, 0}, StoredCase{0x7F, 127},
                                           StoredCase{0x80, -128}, StoredCase{0xC0, -64},
                                           StoredCase{0xC3, -61}, StoredCase{0xA0, -96},
                                           StoredCase{0xFF, -1}));

// 0x1C3 loses its ninth bit. 192 is the unsigned way to write 0xC0, which the table above stores
// as -64; both numbers read back as the same switches.
TEST(StoredSwitches, AnyStoredNumberKeepsOnlyItsLowByte) {
    EXPECT_EQ(SwitchesFromStored(0x1C3), 0xC3);
    EXPECT_EQ(SwitchesFromStored(192), 0xC0);
}

struct P80Case {
    const char *name;
    P80Switches switches;
    uint8_t expected;
};

class P80Table : public ::testing::TestWithParam<P80Case> {};

TEST_P(P80Table, PacksTheSwitchByte) {
    EXPECT_EQ(PackP80(GetParam().switches), GetParam().expected);
}

P80Switches P80(int cutter, int beep, int paper, int chinese, int cpl, int drawer, P80Speed speed) {
    return P80Switches{cutter, beep, paper, chinese, cpl, drawer, speed};
}

// Bits 6-7 hold the speed: 00 is 19200, 01 is 9600, 10 is 115200 and 11 is 38400. The other six
// switches share bits 0-5. In the last case the paper value 5 sets bit 2 and the
// characters-per-line value -1 sets bit 4, together 0x14.
INSTANTIATE_TEST_SUITE_P(
    Bits, P80Table,
    ::testing::Values(
        P80Case{"FirstButtonsAnd19200", P80(0, 0, 0, 0, 0, 0, P80Speed::B19200), 0x00},
        P80Case{"NoCutterBeepAnd38400", P80(1, 1, 0, 0, 0, 0, P80Speed::B38400), 0xC3},
        P80Case{"Speed9600", P80(0, 0, 0, 0, 0, 0, P80Speed::B9600), 0x40},
        P80Case{"Speed115200", P80(0, 0, 0, 0, 0, 0, P80Speed::B115200), 0x80},
        P80Case{"EverySwitch", P80(1, 1, 1, 1, 1, 1, P80Speed::B19200), 0x3F},
        P80Case{"AnyNonZeroSetsItsBit", P80(0, 0, 5, 0, -1, 0, P80Speed::B19200), 0x14}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(P80Switches, OpeningAlwaysShows115200WhateverWasStored) {
    for (uint8_t stored : {0x00, 0x40, 0xC0, 0x80, 0xFF}) {
        EXPECT_EQ(UnpackP80(stored).speed, P80Speed::B115200) << int(stored);
    }
    // So sending without a change turns a stored 9600 (01 in bits 6-7) into 10.
    EXPECT_EQ(PackP80(UnpackP80(0x40 | 0x13)), 0x80 | 0x13);
}

// The positions are 0 or 1, so one sum covers several switches: 0 means that none of them is set,
// 6 that all six are.
TEST(P80Switches, UnpackChecksTheSecondButtonOfEverySetBit) {
    const P80Switches s = UnpackP80(0x10);
    EXPECT_EQ(s.charsPerLine, 1);
    EXPECT_EQ(s.cutter + s.beep + s.paper58 + s.chineseMode + s.cutterWithDrawer, 0);
    const P80Switches all = UnpackP80(0x3F);
    EXPECT_EQ(all.cutter + all.beep + all.paper58 + all.chineseMode + all.charsPerLine +
                  all.cutterWithDrawer,
              6);
}

struct P76ECase {
    const char *name;
    int paper58;
    P76ECharsPerLine cpl;
    int doubleByte;
    uint8_t expected;
};

class P76ETable : public ::testing::TestWithParam<P76ECase> {};

TEST_P(P76ETable, PacksPaperAndCharactersPerLine) {
    P76ESwitches s;
    s.paper58 = GetParam().paper58;
    s.charsPerLine = GetParam().cpl;
    s.doubleByte = GetParam().doubleByte;
    EXPECT_EQ(PackP76E(s), GetParam().expected);
}

// Bit 6 is paper58, and bit 7 picks between the two widths of the chosen paper: 30 or 33 with
// paper58 set, 40 or 42 without. A width of the other paper leaves bit 7 clear, so paper58 with 40
// gives 0x40 and not 0xC0. Double byte is inverted: 1 sets bit 4.
INSTANTIATE_TEST_SUITE_P(
    Bit7, P76ETable,
    ::testing::Values(P76ECase{"Paper58Cpl30", 1, P76ECharsPerLine::C30_25, 0, 0xC0},
                      P76ECase{"Paper58Cpl33", 1, P76ECharsPerLine::C33_27, 0, 0x40},
                      P76ECase{"Paper58Cpl40NotOfThisPaper", 1, P76ECharsPerLine::C40_33, 0, 0x40},
                      P76ECase{"Paper58Cpl42NotOfThisPaper", 1, P76ECharsPerLine::C42_35, 0, 0x40},
                      P76ECase{"Paper80Cpl40", 0, P76ECharsPerLine::C40_33, 0, 0x80},
                      P76ECase{"Paper80Cpl42", 0, P76ECharsPerLine::C42_35, 0, 0x00},
                      P76ECase{"Paper80Cpl30NotOfThisPaper", 0, P76ECharsPerLine::C30_25, 0, 0x00},
                      P76ECase{"DoubleByteOnIsZero", 0, P76ECharsPerLine::C42_35, 0, 0x00},
                      P76ECase{"DoubleByteOffSetsBit4", 0, P76ECharsPerLine::C42_35, 1, 0x10}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(P76ESwitches, LowBitsFollowTheirSwitchesAndBit5NeverSets) {
    P76ESwitches s{1, 1, 1, 1, 1, 0, P76ECharsPerLine::C42_35};
    EXPECT_EQ(PackP76E(s), 0x1F);
}

TEST(P76ESwitches, OpeningShowsTheCharactersPerLineOfThePaper) {
    EXPECT_EQ(UnpackP76E(0xC0).charsPerLine, P76ECharsPerLine::C30_25);
    EXPECT_EQ(UnpackP76E(0x40).charsPerLine, P76ECharsPerLine::C33_27);
    EXPECT_EQ(UnpackP76E(0x80).charsPerLine, P76ECharsPerLine::C40_33);
    EXPECT_EQ(UnpackP76E(0x00).charsPerLine, P76ECharsPerLine::C42_35);
    // A byte round-trips through the window for every meaningful bit.
    for (int byte = 0; byte < 256; ++byte) {
        // Bit 5 has no switch and is dropped, so 0xFF comes back as 0xDF. The counter is an int
        // because a uint8_t would never reach 256.
        const uint8_t meaningful = static_cast<uint8_t>(byte & ~0x20);
        EXPECT_EQ(PackP76E(UnpackP76E(static_cast<uint8_t>(byte))), meaningful) << byte;
    }
}

// The two switches give 0x80 and 0x20, together 0xA0 or 160; as a signed byte that is 160 - 256 =
// -96.
TEST(P58Switches, DarkAndDrawerIsA0) {
    P58Switches s;
    s.density = 1;
    s.cutterWithDrawer = 1;
    EXPECT_EQ(PackP58(s), 0xA0);
    EXPECT_EQ(StoredSwitchValue(PackP58(s)), -96);
}

// 0xE5 is bits 0, 2, 5, 6 and 7. The other three are lost on the way through the struct, so 0xFF
// comes back as 0xE5 and 0x1A as 0.
TEST(P58Switches, OnlyItsFiveBitsExist) {
    EXPECT_EQ(PackP58(P58Switches{1, 1, 1, 1, 1}), 0xE5);
    for (int byte = 0; byte < 256; ++byte) {
        EXPECT_EQ(PackP58(UnpackP58(static_cast<uint8_t>(byte))), byte & 0xE5) << byte;
    }
}

}  // namespace
