#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/core/BlackMarkMode.h"
#include "link/CommandBytes.h"

// Black-mark sensing: switching it, the ticket length and mark width limits, the cut and
// print-start positions, and the test prints that show them.

// One byte shared by every black mark window until the program ends: written by the width
// limit and cut position commands, added into the print-start command.
extern std::atomic<uint8_t> BlackMarkHighByte;

// The window's edits and the ranges their reading checks (millimetres, both ends included);
// the print start offset has none.
struct MarkRange {
    int32_t low;
    int32_t high;
    constexpr bool Holds(int32_t value) const { return value >= low && value <= high; }
};
inline constexpr MarkRange kCutOffsetRange{0, 1000};
inline constexpr MarkRange kMaxLengthRange{50, 500};
inline constexpr MarkRange kWidthLimitRange{3, 30};

Block BlackMarkOnCommand();   // 1F 1B 1F 80 04 05 06 44
Block BlackMarkOffCommand();  // 1F 1B 1F 80 04 05 06 66 00

// Lengths in millimetres; the printer counts 8 units a millimetre.
int64_t MarkUnits(int32_t millimetres);
// 1F 1B 1F 81 04 05 06 lo hi 00 with the length in units.
Block MaxTicketLengthCommand(int32_t maxLength);
// 1F 1B 1F 82 04 05 06 lo hi 00 with the limit in units.
Block MarkWidthLimitCommand(int32_t widthLimit);

// The cut position's value: 8 units a millimetre on models 0 and 2 (0 on the others); in
// the P76 mode measured from 45 mm (or past the ticket end) at 0.176 mm a unit.
int64_t CutPositionValue(int32_t cutOffset, int32_t maxLength, int modelIndex, BlackMarkMode mode);
// The print-start position's value, likewise; in the P76 mode 20 mm beyond the offset.
int64_t PrintStartValue(int32_t printStart, int modelIndex, BlackMarkMode mode);
uint8_t HighByteOf(int64_t value);

// 1D 28 46 04 00 02 d lo hi 00.
Block CutPositionCommand(MarkDirection direction, int64_t value);
// 1D 28 46 04 00 01 d lo hh 00, hh being the value's high byte plus the shared high byte.
Block PrintStartCommand(MarkDirection direction, int64_t value, uint8_t sharedHighByte);

// The test prints, each a list of blocks sent one after the other. The texts are GBK in
// zero-filled blocks of fixed size; nothing is returned when a text would not fit its block
// with its terminating zero (only a cut offset of six or more characters can do that).
std::optional<std::vector<Block>> FeedToCutTest(MarkDirection direction, int32_t cutOffset);
std::optional<std::vector<Block>> FeedToPrintStartTest(int32_t printStart);
std::optional<std::vector<Block>> TicketTest(MarkDirection direction, int32_t cutOffset,
                                             int32_t printStart);

// The text of a test print line put into a zero-filled block of the given size, or nothing
// when it does not fit with its terminating zero.
std::optional<Block> TextBlock(std::u16string_view text, size_t size);
