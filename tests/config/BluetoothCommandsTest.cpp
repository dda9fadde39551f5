/*
 * Checks how a name, a PIN and a user command, each with its own switch, are joined into one block
 * for the Bluetooth module. Expected blocks are written for Hex, with plain text in quotes and
 * other bytes in hex. A request that would outgrow kBluetoothAreaSize gives no block.
 */
#include "config/core/BluetoothCommands.h"

#include "tests/config/HexBytes.h"

#include <gtest/gtest.h>

namespace {

struct BluetoothCase {
    const char *name;
    BluetoothRequest request;
    const char *expected;
};

class BluetoothTable : public ::testing::TestWithParam<BluetoothCase> {};

TEST_P(BluetoothTable, WrapsTheModuleCommands) {
    const auto block = BluetoothCommand(GetParam().request);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(HexOf(*block), HexOf(Hex(GetParam().expected)));
}

// AT+NAME belongs to the fixed head, so it is sent even when the name is left out.
const char *kHead = "1F 1B 1F 62 74 73 0D 0A \"AT+NAME\"";

std::string WithHead(const std::string &rest) {
    return kHead + (" " + rest);
}

// The table keeps c_str() pointers into these strings, so they must live as long as the tests.
const std::string kDefaults =
    WithHead("\"Gavomelk63\" 0D 0A \"AT+PIN\" \"704938\" 0D 0A 0D 0A 00 00");
const std::string kNothing = WithHead("0D 0A 0D 0A 00 00");
const std::string kEmptyName = WithHead("0D 0A \"AT+PIN\" \"704938\" 0D 0A 0D 0A 00 00");
const std::string kUserAfterPin = WithHead(
    "\"Gavomelk63\" 0D 0A \"AT+PIN\" \"704938\" \"AT+ROLE=S\" 0D 0A \"AT\" 0D 0A 0D 0A 00 00");
const std::string kCutAtZero = WithHead("\"Gav\" 0D 0A 0D 0A 00 00");

// The user command follows the PIN with no line break between them. The text with a zero inside is
// given its length, 9, because otherwise the string would already end at "Gav".
INSTANTIATE_TEST_SUITE_P(
    Blocks, BluetoothTable,
    ::testing::Values(
        BluetoothCase{
            "Defaults", {true, "Gavomelk63", true, "704938", false, "AT+X"}, kDefaults.c_str()},
        BluetoothCase{
            "AllBoxesClear", {false, "Gavomelk63", false, "704938", false, "AT"}, kNothing.c_str()},
        BluetoothCase{
            "EmptyNameLikeNoName", {true, "", true, "704938", false, ""}, kEmptyName.c_str()},
        BluetoothCase{"UserCommandFollowsThePinDirectly",
                      {true, "Gavomelk63", true, "704938", true, "AT+ROLE=S\r\nAT"},
                      kUserAfterPin.c_str()},
        BluetoothCase{"TextEndsAtItsFirstZero",
                      {true, std::string("Gav\0omelk", 9), false, "", false, ""},
                      kCutAtZero.c_str()}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BluetoothCommand, DefaultsAre45BytesAndNothingIs21) {
    // 15 head bytes, 10 for the name, 8 for the line break and AT+PIN, 6 for the PIN and 6 at the
    // end make 45. With nothing included, 15 and 6 make 21.
    EXPECT_EQ(BluetoothCommand({true, "Gavomelk63", true, "704938", false, ""})->size(), 45u);
    EXPECT_EQ(BluetoothCommand({false, "x", false, "y", false, "z"})->size(), 21u);
}

TEST(BluetoothCommand, FillsTheAreaExactlyButNeverBeyond) {
    // 15 + 8 + 6 fixed bytes, a 1-byte name, a 4-byte PIN: the user command may take the rest.
    const size_t room = kBluetoothAreaSize - 15 - 1 - 8 - 4 - 6;
    BluetoothRequest request{true, "N", true, "1234", true, std::string(room, 'u')};
    const auto full = BluetoothCommand(request);
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->size(), kBluetoothAreaSize);

    // One byte more than the exact fit must be refused, not cut off.
    request.userCommand.push_back('u');
    EXPECT_FALSE(BluetoothCommand(request).has_value());
}

TEST(BluetoothCommand, ExcludedTextsDoNotCountAgainstTheArea) {
    BluetoothRequest request{true, "N", true, "1", false, std::string(5000, 'u')};
    EXPECT_TRUE(BluetoothCommand(request).has_value());
}

}  // namespace
