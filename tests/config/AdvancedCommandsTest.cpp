/*
 * Compares the configuration blocks byte for byte with hex written out by hand, and checks the
 * code page list, the code page chart and the barcode samples. The command table holds blocks that
 * are already built when a test body runs, while the barcode table holds only inputs and expected
 * parts, and its test assembles the expected block itself. Hex turns the written form into bytes
 * and HexOf turns bytes back into text, so a mismatch shows as readable hex. Nothing is sent to a
 * printer here.
 */
#include "config/core/AdvancedCommands.h"

#include "tests/config/HexBytes.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct CommandCase {
    const char *name;
    Block block;
    const char *expected;
};

class AdvancedCommandTable : public ::testing::TestWithParam<CommandCase> {};

TEST_P(AdvancedCommandTable, BuildsTheBlockByteForByte) {
    EXPECT_EQ(HexOf(GetParam().block), HexOf(Hex(GetParam().expected)));
}

// Several arguments are list positions and not the byte that is sent. Density 0 goes out as 01 and
// 7 as 08, and sensitivity 11 goes out as 0C and 23 as 18, each one higher. Speed and width
// positions go out unchanged. A code page keeps only its low byte, so 0x1234 becomes 34.
INSTANTIATE_TEST_SUITE_P(
    Setting, AdvancedCommandTable,
    ::testing::Values(
        CommandCase{"CodePagePt860", CodePageCommand(3), "1F 1B 1F FF 03 0A 00"},
        CommandCase{"CodePageThai", CodePageCommand(255), "1F 1B 1F FF FF 0A 00"},
        CommandCase{"CodePageLast", CodePageCommand(89), "1F 1B 1F FF 59 0A 00"},
        CommandCase{"CodePageLowByteOnly", CodePageCommand(0x1234), "1F 1B 1F FF 34 0A 00"},
        CommandCase{"DensityOne", DensityCommand(0), "1F 1B 1F 13 14 01 00 00 00 00"},
        CommandCase{"DensityEight", DensityCommand(7), "1F 1B 1F 13 14 08 00 00 00 00"},
        CommandCase{"Speed9600", SerialSpeedCommand(0), "1F 1B 1F BE 00 0A 00"},
        CommandCase{"Speed115200", SerialSpeedCommand(3), "1F 1B 1F BE 03 0A 00"},
        CommandCase{"Width72", PrintWidthCommand(0), "1F 1B 1F E1 13 14 00 00 00 00 00"},
        CommandCase{"Width48", PrintWidthCommand(3), "1F 1B 1F E1 13 14 03 00 00 00 00"},
        CommandCase{"Width68", PrintWidthCommand(7), "1F 1B 1F E1 13 14 07 00 00 00 00"},
        CommandCase{"Usb", InterfaceCommand(PrinterInterface::Usb), "1F 1B 1F B8 13 14 00 00"},
        CommandCase{"EmulatedCom", InterfaceCommand(PrinterInterface::EmulatedSerial),
                    "1F 1B 1F B8 13 14 01 00"},
        CommandCase{"HPattern", HPatternCommand(), "02 03 80 00"},
        CommandCase{"BeeperOn", BeeperCommand(true), "1F 1B 1F 42 65 65 70 08 0A 00"},
        CommandCase{"BeeperOff", BeeperCommand(false), "1F 1B 1F 42 65 65 70 06 0A 00"},
        CommandCase{"SensitivityFirst", SensitivityCommand(SensitivityValue::First, 11),
                    "1F 1B 1F 83 04 05 06 30 0C"},
        CommandCase{"SensitivitySecond", SensitivityCommand(SensitivityValue::Second, 23),
                    "1F 1B 1F 83 04 05 06 31 18"}),
    [](const auto &info) { return std::string(info.param.name); });

// The list ends with a marker entry that counts in its size: 70 code pages and the marker make 71.
TEST(CodePageList, HoldsSeventyEntriesBeforeItsEnd) {
    const auto list = CodePageList();
    ASSERT_EQ(list.size(), 71u);
    EXPECT_EQ(list.back().code, kCodePageListEnd);
    EXPECT_EQ(list.back().label, u"End!!");
    EXPECT_EQ(list[3].label, u"PC860(PT)");
    EXPECT_EQ(list[28].code, 255);
    EXPECT_EQ(list[28].label, u"(Thai)");
    // The two last lines are the same entry.
    EXPECT_EQ(list[68].code, 89);
    EXPECT_EQ(list[69].code, 89);
    EXPECT_EQ(list[68].label, list[69].label);
}

// Pins the order as well as the codes, since other checks find entries by position. The runs
// before Thai hold 11, 10 and 7 codes, which puts 255 at index 28.
TEST(CodePageList, CodesRunInTwoFamiliesWithThaiBetween) {
    std::vector<int32_t> expected;
    for (int code = 0; code <= 10; ++code)
        expected.push_back(code);
    for (int code = 16; code <= 25; ++code)
        expected.push_back(code);
    for (int code = 27; code <= 33; ++code)
        expected.push_back(code);
    expected.push_back(255);
    for (int code = 50; code <= 89; ++code)
        expected.push_back(code);
    // The repeated last entry: 28 codes, Thai, 40 codes from 50 to 89 and this one make 70.
    expected.push_back(89);
    std::vector<int32_t> codes;
    // Takes the first 70 entries, which leaves out the end marker.
    for (const auto &entry : CodePageList().first(70))
        codes.push_back(entry.code);
    EXPECT_EQ(codes, expected);
}

// The same 152-byte chart is sent twice, each time after a three-byte command that differs only in
// its last byte, 01 and then 00.
TEST(CodePageChart, IsFourBlocksOfThreeAndOneHundredFiftyTwoBytes) {
    const auto blocks = CodePageChartBlocks();
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(HexOf(blocks[0]), "1B 4D 01");
    EXPECT_EQ(HexOf(blocks[2]), "1B 4D 00");
    ASSERT_EQ(blocks[1].size(), 152u);
    // Makes the byte check of block 1 below count for block 3 as well.
    EXPECT_EQ(blocks[1], blocks[3]);

    // The chart is 9 leading bytes, the 128 characters from 80 to FF and 15 closing bytes, 152 in
    // all.
    Block expected = Hex("0D 0A 1B 40 1C 2E 1B 21 00");
    // The counter is an int because an 8-bit one would wrap from FF to 0 and the loop would not
    // end.
    for (int value = 0x80; value <= 0xFF; ++value)
        expected.push_back(value);
    const Block tail = Hex("00 00 00 00 00 0A 1B 40 1D 56 41 48 1C 26 00");
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(HexOf(blocks[1]), HexOf(expected));
}

// One barcode type with the parts that vary: data is what the bars encode, line is the text that
// follows it in the block, and length is the size of the whole block.
struct BarcodeCase {
    const char *name;
    int type;
    size_t length;
    uint8_t moduleWidth;
    const char *data;
    const char *line;
};

class BarcodeSampleTable : public ::testing::TestWithParam<BarcodeCase> {};

// Rebuilds the block from its parts at height 128, which is the 80 after 1D 68. The fixed parts,
// with the width, type and count bytes, take 23 bytes, so UpcA with 11 data bytes and an 18-byte
// line gives 52.
TEST_P(BarcodeSampleTable, HasTheSampleLayout) {
    const BarcodeCase &c = GetParam();
    const auto block = BarcodeSample(c.type, 128);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(block->size(), c.length);

    const std::string data = c.data;
    const std::string line = c.line;
    Block expected = Hex("1B 40 1B 61 01 1D 48 00 1D 77");
    expected.push_back(c.moduleWidth);
    const Block head = Hex("1D 68 80 1D 6B");
    expected.insert(expected.end(), head.begin(), head.end());
    // Types 0 to 8 become the bytes 41 to 49.
    expected.push_back(0x41 + c.type);
    // Counts only the barcode data, not the text line after it. For Code128 the leading "{B" is
    // part of the count, giving 10.
    expected.push_back(data.size());
    expected.insert(expected.end(), data.begin(), data.end());
    expected.insert(expected.end(), line.begin(), line.end());
    const Block tail = Hex("0A 0A 1B 40 00");
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(HexOf(*block), HexOf(expected));
}

// The text line need not repeat the data: the UPC-A line has a twelfth digit, and the Codabar line
// drops the B at both ends. Codabar is also the one type with module width 2.
INSTANTIATE_TEST_SUITE_P(
    AllNineTypes, BarcodeSampleTable,
    ::testing::Values(BarcodeCase{"UpcA", 0, 52, 3, "01234567890", "UPC_A 012345678905"},
                      BarcodeCase{"UpcC", 1, 48, 3, "01234567890", "UPC_E 01234505"},
                      BarcodeCase{"Ean13", 2, 58, 3, "012345678901", "EAN(JAN)13 012345678901"},
                      BarcodeCase{"Ean8", 3, 47, 3, "0123456", "EAN(JAN)8 0123456"},
                      BarcodeCase{"Code39", 4, 44, 3, "0123456", "CODE39 0123456"},
                      BarcodeCase{"Itf", 5, 47, 3, "0123456789", "ITF 0123456789"},
                      BarcodeCase{"Codabar", 6, 53, 2, "B1234567890B", "CODABAR 0123456789"},
                      BarcodeCase{"Code93", 7, 50, 3, "0123456789", "CODE93 0123456789"},
                      BarcodeCase{"Code128", 8, 49, 3, "{B01234567", "CODE128 01234567"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BarcodeSample, CodabarAtHeightOneSendsNarrowModulesAndHeightZero) {
    const auto block = BarcodeSample(6, 0);
    ASSERT_TRUE(block.has_value());
    ASSERT_EQ(block->size(), 53u);
    // Skips the 8 bytes before the width command, then reads the width and height commands
    // together.
    EXPECT_EQ(HexOf(Block(block->begin() + 8, block->begin() + 14)), "1D 77 02 1D 68 00");
}

// The valid types are 0 to 8, so -1 and 9 lie just outside each end.
TEST(BarcodeSample, NoTypeSelectedBuildsNothing) {
    EXPECT_FALSE(BarcodeSample(-1, 128).has_value());
    EXPECT_FALSE(BarcodeSample(9, 128).has_value());
}

}  // namespace
