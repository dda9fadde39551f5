/*
 * Checks the datagrams used to find printers on the network and to save new addresses to them. A
 * search goes out as a bare tag, a printer's answer is parsed into its fields, and the save
 * datagram is built from a MAC and the wanted addresses. Answer and save share one body layout
 * behind tags of different length, which makes them 34 and 33 bytes long.
 */
#include "net/core/DiscoveryDatagrams.h"

#include "tests/config/HexBytes.h"

#include <gtest/gtest.h>

namespace {

// A printer at 192.168.123.100/24, gateway .1, TCP port 9100, fixed address.
const std::string kFoundBody =
    "00 1A 2B 3C 4D 5E 00 00 C0 A8 7B 64 FF FF FF 00 C0 A8 7B 01 8C 23 00";

// The quotes make Hex take the tag as text. The 11 letters of QV0001FOUND and the 23 bytes of the
// default body give the 34 bytes ParseFound asks for.
std::vector<uint8_t> Found(const std::string &tag, const std::string &body = kFoundBody) {
    return Hex("\"" + tag + "\" " + body);
}

TEST(DiscoveryDatagramsTest, FindIsTheTagAlone) {
    EXPECT_EQ(HexOf(BuildFind()), HexOf(Bytes("QV0001FIND")));
}

TEST(DiscoveryDatagramsTest, FoundGivesEveryFieldAsItCame) {
    // The two bytes after the MAC are AA BB rather than zero, to show that their content neither
    // matters nor shifts the fields behind them.
    const auto printer = ParseFound(Found("QV0001FOUND",
                                          "00 1A 2B 3C 4D 5E AA BB C0 A8 7B 64 FF FF FF 00 "
                                          "C0 A8 7B 01 90 1F 01"));
    ASSERT_TRUE(printer);
    EXPECT_EQ(MacText(printer->mac), "00-1A-2B-3C-4D-5E");
    // Addresses come high byte first, unlike the port below.
    EXPECT_EQ(printer->Ip(), 0xC0A87B64u);
    EXPECT_EQ(printer->Mask(), 0xFFFFFF00u);
    EXPECT_EQ(printer->Gateway(), 0xC0A87B01u);
    // 90 1F, low byte first.
    EXPECT_EQ(printer->Port(), 8080);
    EXPECT_EQ(printer->dhcp, 1);
}

struct FoundCase {
    const char *name;
    std::vector<uint8_t> datagram;
    bool accepted;
};

// gtest finds this overload by the argument's type and prints the case's name instead of its raw
// bytes.
void PrintTo(const FoundCase &c, std::ostream *os) {
    *os << c.name;
}

class FoundTable : public ::testing::TestWithParam<FoundCase> {};

TEST_P(FoundTable, TakesOnlyThirtyFourBytesWithTheTagInAnyCase) {
    EXPECT_EQ(ParseFound(GetParam().datagram).has_value(), GetParam().accepted);
}

// SaveTagPadded has a blank after its tag to reach 34 bytes, so the tag alone is the reason for
// refusal. In DigitCaseShifted the literal is split before FOUND, because the F would otherwise be
// read as part of the hex escape \x31.
INSTANTIATE_TEST_SUITE_P(
    Replies, FoundTable,
    ::testing::Values(FoundCase{"Exact", Found("QV0001FOUND"), true},
                      FoundCase{"LowerCaseTag", Found("qv0001found"), true},
                      FoundCase{"MixedCaseTag", Found("Qv0001FoUnD"), true},
                      FoundCase{"ThirtyThreeBytes",
                                Found("QV0001FOUND",
                                      "00 1A 2B 3C 4D 5E 00 00 C0 A8 7B 64 FF FF FF 00 "
                                      "C0 A8 7B 01 8C 23"),
                                false},
                      FoundCase{"ThirtyFiveBytes", Found("QV0001FOUND", kFoundBody + " 00"), false},
                      FoundCase{"OtherTag", Found("QV0002FOUND"), false},
                      FoundCase{"SaveTagPadded", Found("QV0001SAVE ", kFoundBody), false},
                      // Only letters have a case: a byte 0x20 below a digit is another byte.
                      FoundCase{"DigitCaseShifted",
                                Found("QV\x10\x30\x30\x31"
                                      "FOUND"),
                                false},
                      FoundCase{"FindItself", Bytes("QV0001FIND"), false},
                      FoundCase{"Empty", {}, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DiscoveryDatagramsTest, MacTextIsUpperCaseHexJoinedByHyphens) {
    EXPECT_EQ(MacText({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}), "00-1A-2B-3C-4D-5E");
    // Bytes below 0x10 keep their leading zero: 0x0b becomes 0B.
    EXPECT_EQ(MacText({0xFF, 0xa0, 0x0b, 0x01, 0x10, 0x00}), "FF-A0-0B-01-10-00");
}

struct SaveCase {
    const char *name;
    Block datagram;
    const char *expected;
};

void PrintTo(const SaveCase &c, std::ostream *os) {
    *os << c.name;
}

class SaveTable : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveTable, BuildsThirtyThreeBytesWithPort9100) {
    // Ten letters of tag and 23 bytes of body make 33.
    EXPECT_EQ(GetParam().datagram.size(), kSaveLength);
    EXPECT_EQ(HexOf(GetParam().datagram), HexOf(Hex(GetParam().expected)));
}

// 8C 23 is port 9100, or 0x238C, low byte first. The addresses go high byte first, so 0x0A000007
// becomes 0A 00 00 07, and the last byte is 01 when DHCP is wanted.
INSTANTIATE_TEST_SUITE_P(
    Saves, SaveTable,
    ::testing::Values(
        // The first entry's MAC with the fields of a fresh window.
        SaveCase{"FreshWindow", BuildSave({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, 0, 0, 0, false),
                 "\"QV0001SAVE\" 00 1A 2B 3C 4D 5E 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                 "8C 23 00"},
        SaveCase{"NewAddressesWithDhcp",
                 BuildSave({0x02, 0x4B, 0x56, 0x00, 0x00, 0x07}, 0x0A000007, 0xFF000000, 0x0A000001,
                           true),
                 "\"QV0001SAVE\" 02 4B 56 00 00 07 00 00 0A 00 00 07 FF 00 00 00 0A 00 00 01 "
                 "8C 23 01"}),
    [](const auto &info) { return std::string(info.param.name); });

// A printer that reported port 8080 is still told 9100.
TEST(DiscoveryDatagramsTest, SaveToAPrinterOnAnotherPortCarries9100) {
    const auto printer = ParseFound(Found("QV0001FOUND",
                                          "00 1A 2B 3C 4D 5E 00 00 C0 A8 7B 64 FF FF FF 00 "
                                          "C0 A8 7B 01 90 1F 00"));
    ASSERT_TRUE(printer);
    const Block save =
        BuildSave(printer->mac, printer->Ip(), printer->Mask(), printer->Gateway(), false);
    // The port sits at offset 30: ten bytes of tag, six of MAC, two of filler and twelve of
    // addresses come before it.
    EXPECT_EQ(HexOf({save.begin() + 30, save.begin() + 32}), "8C 23");
}

}  // namespace
