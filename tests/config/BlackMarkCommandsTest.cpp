/*
 * Checks the black mark commands, the arithmetic behind their positions and the text blocks of the
 * test prints. Positions take two steps: CutPositionValue or PrintStartValue turns millimetres
 * into printer units, and the command functions then write the low 16 bits, low byte first. The
 * value table checks the first step alone, and other tests check both together. Test prints are
 * fixed-size, zero-filled GBK blocks, and a text that would not fit yields no blocks at all.
 */
#include "config/core/BlackMarkCommands.h"

#include "link/Conversions.h"
#include "tests/config/HexBytes.h"

#include <gtest/gtest.h>

namespace {

// Positions of the printer models, passed to the value functions. In Standard mode the model
// decides the result: 20 mm is 160 units for kPos58 but 0 for kPos76.
constexpr int kPos58 = 0;
constexpr int kPos76 = 1;
constexpr int kMirelo = 2;
constexpr int kQx418 = 3;

struct CommandCase {
    const char *name;
    Block block;
    const char *expected;
};

class BlackMarkCommandTable : public ::testing::TestWithParam<CommandCase> {};

TEST_P(BlackMarkCommandTable, BuildsTheBlockByteForByte) {
    EXPECT_EQ(HexOf(GetParam().block), HexOf(Hex(GetParam().expected)));
}

// Lengths and widths are sent as 8 units per millimetre, low byte first: 300 gives 2400, or 0960
// hex, sent as 60 09. A length of 600 is still encoded, not refused. The last argument of
// PrintStartCommand is added to the high byte: 160 with 1 gives A0 01. That sum keeps eight bits,
// so FF plus 2 becomes 01.
INSTANTIATE_TEST_SUITE_P(
    Setting, BlackMarkCommandTable,
    ::testing::Values(
        CommandCase{"On", BlackMarkOnCommand(), "1F 1B 1F 80 04 05 06 44"},
        CommandCase{"Off", BlackMarkOffCommand(), "1F 1B 1F 80 04 05 06 66 00"},
        CommandCase{"MaxLength300", MaxTicketLengthCommand(300), "1F 1B 1F 81 04 05 06 60 09 00"},
        CommandCase{"MaxLengthOutOfRange600", MaxTicketLengthCommand(600),
                    "1F 1B 1F 81 04 05 06 C0 12 00"},
        CommandCase{"Width10", MarkWidthLimitCommand(10), "1F 1B 1F 82 04 05 06 50 00 00"},
        CommandCase{"Width30", MarkWidthLimitCommand(30), "1F 1B 1F 82 04 05 06 F0 00 00"},
        CommandCase{"CutPos58Feed",
                    CutPositionCommand(MarkDirection::Feed,
                                       CutPositionValue(20, 300, kPos58, BlackMarkMode::Standard)),
                    "1D 28 46 04 00 02 00 A0 00 00"},
        CommandCase{"CutReverse", CutPositionCommand(MarkDirection::Reverse, 320),
                    "1D 28 46 04 00 02 01 40 01 00"},
        CommandCase{"PrintStartAddsSharedHighByte", PrintStartCommand(MarkDirection::Feed, 160, 1),
                    "1D 28 46 04 00 01 00 A0 01 00"},
        CommandCase{"PrintStartHighByteKeptToEightBits",
                    PrintStartCommand(MarkDirection::Reverse, 0xFF00, 2),
                    "1D 28 46 04 00 01 01 00 01 00"}),
    [](const auto &info) { return std::string(info.param.name); });

// The value is already computed when the row is built, so the test only compares two numbers.
struct ValueCase {
    const char *name;
    int64_t value;
    int64_t expected;
};

class BlackMarkValueTable : public ::testing::TestWithParam<ValueCase> {};

TEST_P(BlackMarkValueTable, ComputesThePrinterUnits) {
    EXPECT_EQ(GetParam().value, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Arithmetic, BlackMarkValueTable,
    ::testing::Values(
        ValueCase{"CutPos58", CutPositionValue(20, 300, kPos58, BlackMarkMode::Standard), 160},
        ValueCase{"CutMirelo", CutPositionValue(40, 300, kMirelo, BlackMarkMode::Standard), 320},
        ValueCase{"CutPos76IsZero", CutPositionValue(20, 300, kPos76, BlackMarkMode::Standard), 0},
        ValueCase{"CutQx418IsZero", CutPositionValue(20, 300, kQx418, BlackMarkMode::Standard), 0},
        ValueCase{"CutP76Below45", CutPositionValue(20, 300, kPos76, BlackMarkMode::P76), 142},
        ValueCase{"CutP76At45", CutPositionValue(45, 300, kPos58, BlackMarkMode::P76), 0},
        ValueCase{"CutP76Past45", CutPositionValue(60, 300, kPos58, BlackMarkMode::P76), 1619},
        ValueCase{"CutP76TruncatesTowardZero",
                  CutPositionValue(400, 300, kPos76, BlackMarkMode::P76), -312},
        ValueCase{"PrintStartPos58", PrintStartValue(20, kPos58, BlackMarkMode::Standard), 160},
        ValueCase{"PrintStartPos76IsZero", PrintStartValue(20, kPos76, BlackMarkMode::Standard), 0},
        ValueCase{"PrintStartP76", PrintStartValue(20, kPos76, BlackMarkMode::P76), 227}),
    [](const auto &info) { return std::string(info.param.name); });

// Follows P76 results into the command bytes: 142 is 8E 00, 1619 is 53 06 and 227 is E3 00.
TEST(BlackMarkValues, CutP76ValuesReachThePrinterLowByteFirst) {
    EXPECT_EQ(HexOf(CutPositionCommand(MarkDirection::Feed,
                                       CutPositionValue(20, 300, kPos76, BlackMarkMode::P76))),
              "1D 28 46 04 00 02 00 8E 00 00");
    EXPECT_EQ(HexOf(CutPositionCommand(MarkDirection::Feed,
                                       CutPositionValue(60, 300, kPos58, BlackMarkMode::P76))),
              "1D 28 46 04 00 02 00 53 06 00");
    EXPECT_EQ(HexOf(PrintStartCommand(MarkDirection::Feed,
                                      PrintStartValue(20, kPos58, BlackMarkMode::P76), 0)),
              "1D 28 46 04 00 01 00 E3 00 00");
}

// 40 mm is 320 units, or 0140 hex, so the high byte is 1. The widest mark, 30 mm, is 240 units and
// still fits in one byte.
TEST(BlackMarkValues, HighByteOfACutAt40mmIsOneAndWidthsInRangeLeaveZero) {
    EXPECT_EQ(HighByteOf(CutPositionValue(40, 300, kPos58, BlackMarkMode::Standard)), 1);
    for (int width = 3; width <= 30; ++width) {
        EXPECT_EQ(HighByteOf(MarkUnits(width)), 0) << width;
    }
}

TEST(BlackMarkValues, HugeOffsetsKeepTheLowSixteenBitsWithoutOverflow) {
    // The length minus the offset is -4,000,000,000, which 32 bits cannot hold. A wrapped result
    // could come out positive, so the sign is checked.
    const int64_t value =
        CutPositionValue(2'000'000'000, -2'000'000'000, kPos58, BlackMarkMode::P76);
    EXPECT_LT(value, 0);
    // 2,000,000,000 times 8 is 3B9ACA000 hex, and its low 16 bits, A000, are sent as 00 A0.
    EXPECT_EQ(HexOf(MaxTicketLengthCommand(2'000'000'000)), "1F 1B 1F 81 04 05 06 00 A0 00");
}

std::string Gbk(std::u16string_view text) {
    return ToCodePage(text, kCodePageGbk);
}

// Lays a text at the start of a block and leaves zeros after it. The bytes must not be longer than
// size, because the copy does not check.
Block ZeroFilled(const std::string &bytes, size_t size) {
    Block block(size, 0);
    std::copy(bytes.begin(), bytes.end(), block.begin());
    return block;
}

TEST(BlackMarkTests, FeedToCutIsTwoTextBlocksAndACut) {
    const auto blocks = FeedToCutTest(MarkDirection::Reverse, 20);
    ASSERT_TRUE(blocks.has_value());
    ASSERT_EQ(blocks->size(), 3u);
    EXPECT_EQ((*blocks)[0], ZeroFilled(Gbk(u"      走纸到下一个切纸位置处切纸测试\n"), 40));
    EXPECT_EQ((*blocks)[1], ZeroFilled(Gbk(u"           距黑标(退纸方向)处 20 mm\n"), 40));
    EXPECT_EQ(HexOf((*blocks)[2]), "0A 1D 56 01");
}

// The other text tests build their expected bytes with ToCodePage. This one spells the bytes out,
// so a wrong conversion cannot match itself.
TEST(BlackMarkTests, FeedToCutTextIsGbkWithAsciiDigitsAndParentheses) {
    const auto blocks = FeedToCutTest(MarkDirection::Feed, 20);
    ASSERT_TRUE(blocks.has_value());
    // eleven blanks, 距黑标 in two bytes each, then "(".
    const Block &line = (*blocks)[1];
    EXPECT_EQ(HexOf(Block(line.begin(), line.begin() + 18)),
              "20 20 20 20 20 20 20 20 20 20 20 BE E0 BA DA B1 EA 28");
    // The tail starts at 29: the 18 bytes above, 8 for the four characters of the direction, 1 for
    // ")" and 2 for 处.
    const std::string tail = " 20 mm\n";
    EXPECT_EQ(std::string(line.begin() + 29, line.begin() + 29 + tail.size()), tail);
    EXPECT_EQ(line[29 + tail.size()], 0);
}

// Without the number the line takes 34 bytes. Five characters, as in 99999 or -9999, make 39 and
// leave one zero in the block of 40, while a sixth would fill it and is refused.
TEST(BlackMarkTests, FeedToCutRefusesAnOffsetThatOverflowsItsBlock) {
    EXPECT_TRUE(FeedToCutTest(MarkDirection::Feed, 99999).has_value());
    EXPECT_TRUE(FeedToCutTest(MarkDirection::Feed, -9999).has_value());
    EXPECT_FALSE(FeedToCutTest(MarkDirection::Feed, 100000).has_value());
    EXPECT_FALSE(FeedToCutTest(MarkDirection::Feed, -10000).has_value());
}

TEST(BlackMarkTests, FeedToPrintStartFeedsThenPrintsTwoLines) {
    const auto blocks = FeedToPrintStartTest(20);
    ASSERT_TRUE(blocks.has_value());
    ASSERT_EQ(blocks->size(), 3u);
    EXPECT_EQ(HexOf((*blocks)[0]), "1D 0C");
    EXPECT_EQ((*blocks)[1], ZeroFilled(Gbk(u"          下一个打印在此处！\n"), 42));
    EXPECT_EQ((*blocks)[2], ZeroFilled(Gbk(u"           距切撕纸处 20 mm\n"), 40));
}

// The first number is the cut offset, printed in the third block, and the second is the print
// start distance, printed in the second block.
TEST(BlackMarkTests, TicketIsTwoPlusFiftyPlusFiftyPlusThreeBytes) {
    const auto blocks = TicketTest(MarkDirection::Reverse, 30, 20);
    ASSERT_TRUE(blocks.has_value());
    ASSERT_EQ(blocks->size(), 4u);
    EXPECT_EQ(HexOf((*blocks)[0]), "1D 0C");
    EXPECT_EQ((*blocks)[1], ZeroFilled(Gbk(u"    从此处位置开始打印,距切撕纸处 20 mm\n"), 50));
    EXPECT_EQ((*blocks)[2], ZeroFilled(Gbk(u"    切纸位置: 距黑标(退纸方向)处 30 mm\n"), 50));
    EXPECT_EQ(HexOf((*blocks)[3]), "1D 56 30");
}

// The lowest 32-bit value has 11 characters, the longest number possible, and brings the first
// ticket text to 49 of its 50 bytes. It is written as a subtraction because 2147483648 does not
// fit an int.
TEST(BlackMarkTests, EveryThirtyTwoBitValueFitsTheOtherTestTexts) {
    EXPECT_TRUE(FeedToPrintStartTest(-2147483647 - 1).has_value());
    EXPECT_TRUE(TicketTest(MarkDirection::Reverse, -2147483647 - 1, -2147483647 - 1).has_value());
}

}  // namespace
