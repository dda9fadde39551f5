/*
 * Compares the command blocks for addresses, Wi-Fi settings and AT texts with their expected
 * bytes, and checks the size limit of 1024 bytes. The tables hold the expected block as hex text,
 * in which a quoted part stands for its characters. Builders that can refuse return either an
 * empty optional or a result with a refusal reason.
 */
#include "net/core/NetCommands.h"

#include "tests/config/HexBytes.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kIp = 0xC0A87B64;       // 192.168.123.100
constexpr uint32_t kMask = 0xFFFFFF00;     // 255.255.255.0
constexpr uint32_t kGateway = 0xC0A87B01;  // 192.168.123.1

struct CommandCase {
    const char *name;
    Block block;
    const char *expected;
};

class NetCommandTable : public ::testing::TestWithParam<CommandCase> {};

TEST_P(NetCommandTable, BuildsTheBlockByteForByte) {
    // Both sides are turned into hex text, so a mismatch prints as readable bytes.
    EXPECT_EQ(HexOf(GetParam().block), HexOf(Hex(GetParam().expected)));
}

// Addresses go out highest byte first: 0xC0A87B64 becomes C0 A8 7B 64. In the Wi-Fi blocks each
// text ends with a zero byte, so an empty password still takes one. The builders returning an
// optional are dereferenced while the table is built, which needs texts short enough to be
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Addresses, NetCommandTable,
    ::testing::Values(
        CommandCase{"SetIp", SetIpCommand(kIp), "1F 1B 1F 22 C0 A8 7B 64"},
        CommandCase{"SetMask", SetMaskCommand(kMask), "1F 1B 1F B0 FF FF FF 00"},
        CommandCase{"SetGateway", SetGatewayCommand(kGateway), "1F 1B 1F B1 C0 A8 7B 01"},
        CommandCase{"SetAllDefaults", SetAllAddressesCommand(kIp, kMask, kGateway),
                    "1F 1B 1F B2 C0 A8 7B 64 FF FF FF 00 C0 A8 7B 01"},
        CommandCase{"PanelSetIpOverSerial", SetIpThroughPrinterLinkCommand(0xC0A80164),
                    "1F 1B 1F 91 00 49 50 C0 A8 01 64"},
        CommandCase{"PanelSetIpOverNetwork", SetIpCommand(0xC0A80164), "1F 1B 1F 22 C0 A8 01 64"},
        CommandCase{"PanelSetId", SetIdCommand(0x01020304), "1F 1B 1F 33 01 02 03 04 00"},
        CommandCase{"PanelSetIdOverOtherLinks", SetIdThroughPrinterLinkCommand(0xFE00A001),
                    "1F 1B 1F 91 00 49 44 00 77 FE 00 A0 01"},
        CommandCase{"SetWifiShort", *SetWifiCommand(6, "ab", ""), "1F 1B 1F B3 06 61 62 00 00"},
        CommandCase{"SetWifiNoSelection", *SetWifiCommand(kNoSecurityType, "net", "pw"),
                    "1F 1B 1F B3 FF \"net\" 00 \"pw\" 00"},
        CommandCase{"SetEverything",
                    *SetEverythingCommand(kIp, kMask, kGateway, 6, "Gavomelk63", "key"),
                    "1F 1B 1F B4 C0 A8 7B 64 FF FF FF 00 C0 A8 7B 01 06 \"Gavomelk63\" 00 "
                    "\"key\" 00"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(WifiCommands, LengthsAreSevenAndNineteenPlusTheTexts) {
    // Seven is four bytes of command, one of security type and two closing zeros; the three
    // addresses add twelve to make nineteen.
    EXPECT_EQ(SetWifiCommand(0, "abc", "defg")->size(), 7u + 3 + 4);
    EXPECT_EQ(SetEverythingCommand(0, 0, 0, 0, "abc", "defg")->size(), 19u + 3 + 4);
}

TEST(WifiCommands, TextsBeyondTheCommandAreaAreRefused) {
    const std::string ssid(500, 's');
    // The limit is inclusive: 7 + 500 + 517 is exactly 1024 and accepted, and one more character
    // is refused. For the longer command the password has 505 characters, as 19 + 500 + 505 is
    // 1024.
    EXPECT_EQ(SetWifiCommand(6, ssid, std::string(1024 - 7 - 500, 'k'))->size(), 1024u);
    EXPECT_FALSE(SetWifiCommand(6, ssid, std::string(1024 - 7 - 500 + 1, 'k')).has_value());
    EXPECT_EQ(SetEverythingCommand(kIp, kMask, kGateway, 6, ssid, std::string(1024 - 19 - 500, 'k'))
                  ->size(),
              1024u);
    EXPECT_FALSE(
        SetEverythingCommand(kIp, kMask, kGateway, 6, ssid, std::string(1024 - 19 - 500 + 1, 'k'))
            .has_value());
}

// For a refused text the expected block is empty.
struct AtCase {
    const char *name;
    std::u16string_view typed;
    AtCommandRefusal refusal;
    const char *expected;
};

class AtCommandTable : public ::testing::TestWithParam<AtCase> {};

TEST_P(AtCommandTable, TrimsChecksAndFrames) {
    const AtCommandResult result = BuildAtCommand(GetParam().typed);
    EXPECT_EQ(result.refusal, GetParam().refusal);
    EXPECT_EQ(HexOf(result.block), HexOf(Hex(GetParam().expected)));
}

// Length is judged after trimming: three characters are enough, two are not, and no-break spaces
// are trimmed like blanks. The framing is eight bytes in front, ending in a quote (22), and one
// quote behind. The accented e goes out as the single byte E9, not as UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Texts, AtCommandTable,
    ::testing::Values(AtCase{"SampleWithBlanks", u"  AT+SIP=0 \t", AtCommandRefusal::None,
                             "1F 1B 1F 00 00 01 AA 22 41 54 2B 53 49 50 3D 30 22"},
                      AtCase{"ThreeCharacters", u"AT+", AtCommandRefusal::None,
                             "1F 1B 1F 00 00 01 AA 22 \"AT+\" 22"},
                      AtCase{"TwoLettersRefused", u"AT", AtCommandRefusal::TooShort, ""},
                      AtCase{"BlanksDoNotCount", u"   AT  ", AtCommandRefusal::TooShort, ""},
                      AtCase{"NoBreakSpacesAreWhiteSpace", u"\u00A0AT\u00A0",
                             AtCommandRefusal::TooShort, ""},
                      AtCase{"Empty", u"", AtCommandRefusal::TooShort, ""},
                      AtCase{"AnsiCodePage", u"AT+N=Café", AtCommandRefusal::None,
                             "1F 1B 1F 00 00 01 AA 22 \"AT+N=Caf\" E9 22"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AtCommand, TextBeyondTheCommandAreaIsRefused) {
    // The frame takes nine bytes, leaving 1015 for the text.
    const std::u16string fits(1024 - 9, u'A');
    EXPECT_EQ(BuildAtCommand(fits).block.size(), 1024u);
    const AtCommandResult tooLong = BuildAtCommand(fits + u"A");
    EXPECT_EQ(tooLong.refusal, AtCommandRefusal::TooLong);
    EXPECT_TRUE(tooLong.block.empty());
}

}  // namespace
