/*
 * Builds the byte blocks that set up black-mark sensing and the block lists of its test prints.
 * Millimetres become printer units first, and each value is then split into a low and a high byte
 * and framed. A position takes two calls: CutPositionValue or PrintStartValue gives the number,
 * and the matching command function packs it. The functions here neither read nor write
 * BlackMarkHighByte; PrintStartCommand takes that byte as a parameter.
 */
#include "config/core/BlackMarkCommands.h"

#include "link/Conversions.h"

std::atomic<uint8_t> BlackMarkHighByte{0};

namespace {

constexpr uint8_t kFunctionMarkSwitch = 0x80;
constexpr uint8_t kFunctionMaxLength = 0x81;
constexpr uint8_t kFunctionWidthLimit = 0x82;
constexpr uint8_t kMarkOn = 0x44;
constexpr uint8_t kMarkOff = 0x66;

// GS ( F pL pH a m nL nH: set the black-mark positions; a 1 print start, 2 cut.
constexpr uint8_t kMarkPosition[] = {GS, 0x28, 0x46, 0x04, 0x00};
constexpr uint8_t kPrintStartPosition = 0x01;
constexpr uint8_t kCutPosition = 0x02;

constexpr uint8_t kFeedToMark = 0x0C;  // GS FF: feed to the next print start
constexpr uint8_t kCut = 0x56;         // GS V m
constexpr uint8_t kPartialCut = 0x01;
constexpr uint8_t kFullCutAscii = 0x30;

constexpr int kUnitsPerMillimetre = 8;
constexpr double kP76MillimetresPerUnit = 0.176;
constexpr int32_t kP76CutBase = 45;
constexpr int32_t kP76PrintStartBase = 20;

constexpr size_t kFeedToCutBlock = 40;
constexpr size_t kPrintStartTitleBlock = 42;
constexpr size_t kPrintStartLineBlock = 40;
constexpr size_t kTicketBlock = 50;

bool CountsUnits(int modelIndex) {
    return modelIndex == 0 || modelIndex == 2;
}

// The cast drops the fraction instead of rounding: 25 mm / 0.176 is 142.04 and gives 142.
int64_t P76Units(int64_t millimetres) {
    return static_cast<int64_t>(static_cast<double>(millimetres) / kP76MillimetresPerUnit);
}

// 300 mm is 2400 units, 0x0960, so the low byte is 60 and the high byte 09.
Block MarkLengthCommand(uint8_t function, int32_t millimetres) {
    const LowHighBytes units = LowHigh(MarkUnits(millimetres));
    return VendorBlock(function, {kMarkKeyA, kMarkKeyB, kMarkKeyC, units.low, units.high, NUL});
}

Block MarkPositionCommand(uint8_t which, MarkDirection direction, uint8_t low, uint8_t high) {
    Block block(std::begin(kMarkPosition), std::end(kMarkPosition));
    Append(block, {which, static_cast<uint8_t>(direction), low, high, NUL});
    return block;
}

// std::to_string gives only ASCII digits and a minus sign here, so each char can be widened to
// UTF-16 one for one.
std::u16string Decimal(int32_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

const char16_t *FromMark(MarkDirection direction) {
    return direction == MarkDirection::Feed ? u"距黑标(进纸方向)处 " : u"距黑标(退纸方向)处 ";
}

// Collects the blocks of a test; any text that does not fit spoils the whole test.
std::optional<std::vector<Block>> Collect(std::vector<std::optional<Block>> parts) {
    std::vector<Block> blocks;
    for (auto &part : parts) {
        if (!part) {
            return std::nullopt;
        }
        blocks.push_back(std::move(*part));
    }
    return blocks;
}

}  // namespace

Block BlackMarkOnCommand() {
    return VendorBlock(kFunctionMarkSwitch, {kMarkKeyA, kMarkKeyB, kMarkKeyC, kMarkOn});
}

Block BlackMarkOffCommand() {
    return VendorBlock(kFunctionMarkSwitch, {kMarkKeyA, kMarkKeyB, kMarkKeyC, kMarkOff, NUL});
}

// Widening before the multiplication keeps a large int32 from overflowing.
int64_t MarkUnits(int32_t millimetres) {
    return static_cast<int64_t>(millimetres) * kUnitsPerMillimetre;
}

Block MaxTicketLengthCommand(int32_t maxLength) {
    return MarkLengthCommand(kFunctionMaxLength, maxLength);
}

Block MarkWidthLimitCommand(int32_t widthLimit) {
    return MarkLengthCommand(kFunctionWidthLimit, widthLimit);
}

int64_t CutPositionValue(int32_t cutOffset, int32_t maxLength, int modelIndex, BlackMarkMode mode) {
    if (mode == BlackMarkMode::P76) {
        // The 64-bit copy makes both branches below compute in 64 bits. An offset of 20 gives 45 -
        // 20 = 25 mm, 142 units; an offset of 100 on a 300 mm ticket gives 300 - 100 + 45 = 245
        // mm, 1392 units.
        const int64_t cut = cutOffset;
        return P76Units(cut <= kP76CutBase ? kP76CutBase - cut : maxLength - cut + kP76CutBase);
    }
    return CountsUnits(modelIndex) ? MarkUnits(cutOffset) : 0;
}

int64_t PrintStartValue(int32_t printStart, int modelIndex, BlackMarkMode mode) {
    if (mode == BlackMarkMode::P76) {
        // An offset of 20 gives 40 mm, 227 units.
        return P76Units(static_cast<int64_t>(printStart) + kP76PrintStartBase);
    }
    return CountsUnits(modelIndex) ? MarkUnits(printStart) : 0;
}

// Lets a caller take the high byte without building a command: 40 mm at 8 units is 320, 0x0140, so
// the result is 1.
uint8_t HighByteOf(int64_t value) {
    return LowHigh(value).high;
}

Block CutPositionCommand(MarkDirection direction, int64_t value) {
    const LowHighBytes bytes = LowHigh(value);
    return MarkPositionCommand(kCutPosition, direction, bytes.low, bytes.high);
}

// The sum of the high bytes is cut to 8 bits. A value of 160 with a shared byte of 1 is sent as A0
// 01.
Block PrintStartCommand(MarkDirection direction, int64_t value, uint8_t sharedHighByte) {
    const LowHighBytes bytes = LowHigh(value);
    return MarkPositionCommand(kPrintStartPosition, direction, bytes.low,
                               static_cast<uint8_t>(bytes.high + sharedHighByte));
}

std::optional<Block> TextBlock(std::u16string_view text, size_t size) {
    const std::string bytes = ToCodePage(text, kCodePageGbk);
    // The size is checked after conversion because a Chinese character takes two bytes in GBK. A
    // 40-byte block holds at most 39 bytes of text.
    if (bytes.size() + 1 > size) {
        return std::nullopt;
    }
    Block block(size, NUL);
    std::copy(bytes.begin(), bytes.end(), block.begin());
    return block;
}

// Without its number the offset line takes 34 bytes, so five characters still fit in 40 with the
// final zero and six do not. The test ends with a partial cut.
std::optional<std::vector<Block>> FeedToCutTest(MarkDirection direction, int32_t cutOffset) {
    return Collect({
        TextBlock(u"      走纸到下一个切纸位置处切纸测试\n", kFeedToCutBlock),
        TextBlock(
            u"           " + std::u16string(FromMark(direction)) + Decimal(cutOffset) + u" mm\n",
            kFeedToCutBlock),
        Block{LF, GS, kCut, kPartialCut},
    });
}

std::optional<std::vector<Block>> FeedToPrintStartTest(int32_t printStart) {
    return Collect({
        Block{GS, kFeedToMark},
        TextBlock(u"          下一个打印在此处！\n", kPrintStartTitleBlock),
        TextBlock(u"           距切撕纸处 " + Decimal(printStart) + u" mm\n", kPrintStartLineBlock),
    });
}

// The print-start line is 38 bytes plus its number. The longest int32 has 11 characters and makes
// 49, which with the final zero just fills the 50-byte block, so lengthening this text can make
// the test fail.
std::optional<std::vector<Block>> TicketTest(MarkDirection direction, int32_t cutOffset,
                                             int32_t printStart) {
    return Collect({
        Block{GS, kFeedToMark},
        TextBlock(u"    从此处位置开始打印,距切撕纸处 " + Decimal(printStart) + u" mm\n",
                  kTicketBlock),
        TextBlock(
            u"    切纸位置: " + std::u16string(FromMark(direction)) + Decimal(cutOffset) + u" mm\n",
            kTicketBlock),
        Block{GS, kCut, kFullCutAscii},
    });
}
