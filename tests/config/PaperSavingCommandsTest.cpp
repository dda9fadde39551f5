/*
 * Checks the bytes of the paper saving command, a fixed prefix followed by a function number and a
 * value. Both sides pass through HexOf, so a failure shows readable hex pairs.
 */
#include "config/core/PaperSavingCommands.h"

#include "tests/config/HexBytes.h"

#include <gtest/gtest.h>

namespace {

struct PaperCase {
    const char *name;
    PaperSaving function;
    int position;
    const char *expected;
};

class PaperSavingTable : public ::testing::TestWithParam<PaperCase> {};

TEST_P(PaperSavingTable, SendsFunctionAndValue) {
    EXPECT_EQ(HexOf(PaperSavingCommand(GetParam().function, GetParam().position)),
              HexOf(Hex(GetParam().expected)));
}

// The compression functions send a percentage, 25 for each position: position 3 gives 75, or 4B.
// Top blank removal sends its position unchanged, 0 or 1.
INSTANTIATE_TEST_SUITE_P(
    Functions, PaperSavingTable,
    ::testing::Values(
        PaperCase{"TopBlankOff", PaperSaving::TopBlankRemoval, 0, "1F 1B 1F 00 0A 00 00"},
        PaperCase{"TopBlankOn", PaperSaving::TopBlankRemoval, 1, "1F 1B 1F 00 0A 00 01"},
        PaperCase{"BlankLines25", PaperSaving::BlankLineCompression, 1, "1F 1B 1F 00 0A 01 19"},
        PaperCase{"BlankLines50", PaperSaving::BlankLineCompression, 2, "1F 1B 1F 00 0A 01 32"},
        PaperCase{"LineSpacing75", PaperSaving::LineSpacingCompression, 3, "1F 1B 1F 00 0A 02 4B"},
        PaperCase{"BarcodeHeight0", PaperSaving::BarcodeHeightCompression, 0,
                  "1F 1B 1F 00 0A 03 00"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
