// What the port lists learn of a device node.
#include "platform/DeviceDescriptions.h"

#include "tests/support/TempFolder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>

namespace {

struct DecodeCase {
    const char *name;
    std::string encoded;
    std::string text;
};
// Lets GoogleTest name the case in its messages instead of dumping its bytes.
void PrintTo(const DecodeCase &c, std::ostream *out) {
    *out << c.name;
}

class DecodeUdevTextTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeUdevTextTest, UndoesTheEscapes) {
    EXPECT_EQ(DecodeUdevText(GetParam().encoded), GetParam().text);
}

// The doubled backslashes are C++ spelling: the text holds \x20 as four characters, which become
// one blank. An escape that is cut short or has no hexadecimal digits stays as it stands.
INSTANTIATE_TEST_SUITE_P(
    Texts, DecodeUdevTextTest,
    ::testing::Values(DecodeCase{"Blanks", "FT232R\\x20USB\\x20UART", "FT232R USB UART"},
                      DecodeCase{"UpperCaseDigits", "A\\x2Fb", "A/b"},
                      DecodeCase{"Plain", "FTDI", "FTDI"},
                      DecodeCase{"CutShortAtTheEnd", "end\\x2", "end\\x2"},
                      DecodeCase{"NotHexadecimal", "a\\xZZb", "a\\xZZb"},
                      DecodeCase{"LoneBackslash", "a\\", "a\\"}, DecodeCase{"Empty", "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DescribeDevices, StandInsArePresentWithoutDescriptionAndMissingOnesAbsent) {
    TempFolder folder;
    const std::string file = folder.file("ttyStandIn");
    std::ofstream(file) << "";
    // A pseudo terminal gives a real terminal node without hardware. Its other end can be opened
    // only after grantpt and unlockpt, and O_NOCTTY keeps it from becoming the test's controlling
    // terminal.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string pty = ptsname(master);

    // One answer per path, in the order asked, also for a missing file and an empty path.
    const std::vector<DeviceFacts> facts = DescribeDevices({file, folder.file("gone"), pty, ""});
    ASSERT_EQ(facts.size(), 4u);
    EXPECT_TRUE(facts[0].present);
    EXPECT_EQ(facts[0].description, "");
    EXPECT_FALSE(facts[1].present);
    EXPECT_TRUE(facts[2].present);
    EXPECT_FALSE(facts[3].present);
    // Closed only after the query, since the terminal's node goes away with its master.
    close(master);
}

// Nodes right in /dev are looked up in the folder's names, others one by one.
TEST(DescribeDevices, NodesInDevAreFoundByTheirNameInTheFolder) {
    // The paths with "..", a further folder, or nothing or a dot after "/dev/" are not plain names
    // in the folder, yet must get the answer the file system would give.
    const std::vector<DeviceFacts> facts =
        DescribeDevices({"/dev/null", "/dev/korvex-no-such-node", "/dev/", "/dev/../dev/null",
                         "/dev/pts/korvex-no-such-node", "/dev/."});
    ASSERT_EQ(facts.size(), 6u);
    EXPECT_TRUE(facts[0].present);
    EXPECT_FALSE(facts[1].present);
    EXPECT_TRUE(facts[2].present);  // a folder, as stat finds it
    EXPECT_TRUE(facts[3].present);
    EXPECT_FALSE(facts[4].present);
    EXPECT_TRUE(facts[5].present);
}

}  // namespace
