/*
 * Checks the default mapping from Windows-style port names to Linux device paths, one table row
 * per name.
 */
#include "platform/PortNames.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct NameCase {
    const char *caseName;
    std::u16string name;
    // An empty path means that the name has no default device.
    std::string device;
};
void PrintTo(const NameCase &c, std::ostream *out) {
    *out << c.caseName;
}

class DefaultPortDeviceTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(DefaultPortDeviceTest, MapsTheName) {
    EXPECT_EQ(DefaultPortDevice(GetParam().name), GetParam().device);
}

// COM numbers fall into three blocks of 32, each counted from 0: COM33 is 33 - 33 = 0, hence
// ttyUSB0, and COM96 is 96 - 65 = 31, hence ttyACM31. LPT stops at 3. A leading zero is accepted
// in COM03, but the four digits of COM0001 are refused.
INSTANTIATE_TEST_SUITE_P(
    Table, DefaultPortDeviceTest,
    ::testing::Values(
        NameCase{"Com1", u"COM1", "/dev/ttyS0"}, NameCase{"Com32", u"COM32", "/dev/ttyS31"},
        NameCase{"Com33", u"COM33", "/dev/ttyUSB0"}, NameCase{"Com64", u"COM64", "/dev/ttyUSB31"},
        NameCase{"Com65", u"COM65", "/dev/ttyACM0"}, NameCase{"Com96", u"COM96", "/dev/ttyACM31"},
        NameCase{"Com97HasNone", u"COM97", ""}, NameCase{"Com255HasNone", u"COM255", ""},
        NameCase{"Com0HasNone", u"COM0", ""}, NameCase{"LowerCase", u"com3", "/dev/ttyS2"},
        NameCase{"LeadingZero", u"COM03", "/dev/ttyS2"}, NameCase{"Lpt1", u"LPT1", "/dev/lp0"},
        NameCase{"Lpt3", u"LPT3", "/dev/lp2"}, NameCase{"Lpt4HasNone", u"LPT4", ""},
        NameCase{"BarePrefix", u"COM", ""}, NameCase{"TrailingText", u"COM1x", ""},
        NameCase{"TooManyDigits", u"COM0001", ""}, NameCase{"OtherName", u"USB001", ""}),
    [](const auto &info) { return std::string(info.param.caseName); });

}  // namespace
