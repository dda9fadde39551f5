/*
 * Checks the main window's command helpers without opening a window. Two tables drive the
 * parameterized tests: one compares built blocks with their bytes as hex text, the other checks
 * which serial numbers are accepted and what follows them. Single tests cover the list positions,
 * clock text and launch token. The updater tests lay out real files in a temporary folder and
 * change the process's working folder while they run.
 */
#include "app/core/MainCommands.h"

#include "tests/support/TempFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
// Writes upper-case pairs with one space between them, so the bytes 1D and 56 give "1D 56" and an
// empty block gives an empty string. The expected texts in the table must keep exactly this form.
std::string Hex(const Block &bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t byte : bytes) {
        if (!text.empty()) {
            text += ' ';
        }
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

struct BlockCase {
    const char *name;
    // A plain function pointer, so a builder that needs an argument is wrapped in a lambda without
    // captures.
    Block (*build)();
    const char *hex;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of raw
// bytes; it has to stay in the namespace of BlockCase.
void PrintTo(const BlockCase &c, std::ostream *os) {
    *os << c.name;
}

class FixedBlockTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(FixedBlockTest, HasTheCommandBytes) {
    EXPECT_EQ(Hex(GetParam().build()), GetParam().hex);
}

INSTANTIATE_TEST_SUITE_P(
    QuickTests, FixedBlockTest,
    ::testing::Values(
        BlockCase{"Cutter", &CutterTestBlock, "1D 56 42 00 0A 0A 00"},
        BlockCase{"CashDrawer", &CashDrawerBlock, "1B 70 00 1E FF 00"},
        BlockCase{"SelfTest", &SelfTestBlock, "1F 1B 1F 67"},
        BlockCase{"AutoSendCut", [] { return AutoSendCutBlock(kAutoSendCutParameter); },
                  "1D 56 01 0A 0A"},
        BlockCase{"FirstRecordNumber", [] { return RecordNumberBlock(1); }, "4E 6F 2E 31 0D 0A"},
        BlockCase{"TwoDigitRecordNumber", [] { return RecordNumberBlock(12); },
                  "4E 6F 2E 31 32 0D 0A"},
        BlockCase{"TimeStampIsUtf16LittleEndian", [] { return TimeStampBlock(u"1:2"); },
                  "0D 00 0A 00 31 00 3A 00 32 00 0D 00 0A 00"},
        BlockCase{"SerialNumberExample", [] { return SerialNumberBlock(u"AB00009"); },
                  "1F 1B 02 13 14 BA 77 07 41 42 30 30 30 30 39"}),
    [](const auto &info) { return std::string(info.param.name); });

struct SerialCase {
    const char *name;
    std::u16string serial;
    bool accepted;
    std::u16string next;
};

void PrintTo(const SerialCase &c, std::ostream *os) {
    *os << c.name;
}

class SerialNumberTest : public ::testing::TestWithParam<SerialCase> {};

TEST_P(SerialNumberTest, IsCheckedAndAdvanced) {
    const SerialCase &c = GetParam();
    EXPECT_EQ(SerialNumberValue(c.serial).has_value(), c.accepted);
    // A rejected serial number comes back unchanged, so in those cases next equals serial.
    EXPECT_EQ(NextSerialNumber(c.serial), c.next);
}

// The accepted cases end in five digits that are not all zero and have at most 16 characters.
// Counting on may lengthen the number: 99999 + 1 turns X99999 into X100000.
INSTANTIATE_TEST_SUITE_P(
    Rules, SerialNumberTest,
    ::testing::Values(
        SerialCase{"Example", u"AB00009", true, u"AB00010"},
        SerialCase{"OnlyDigits", u"00001", true, u"00002"},
        SerialCase{"CarryGrowsToSixDigits", u"X99999", true, u"X100000"},
        SerialCase{"SixteenCharacters", u"ABCDEFGHIJK12345", true, u"ABCDEFGHIJK12346"},
        SerialCase{"SeventeenCharacters", u"ABCDEFGHIJKL12345", false, u"ABCDEFGHIJKL12345"},
        SerialCase{"LetterAmongLastFive", u"AB0A009", false, u"AB0A009"},
        SerialCase{"EndsInZeros", u"AB00000", false, u"AB00000"},
        SerialCase{"ShorterThanFive", u"1234", false, u"1234"},
        SerialCase{"Empty", u"", false, u""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FlowFlag, IsOnForTheRtsPositions) {
    EXPECT_FALSE(FlowFlagForPosition(0));
    EXPECT_FALSE(FlowFlagForPosition(1));
    EXPECT_TRUE(FlowFlagForPosition(2));
    EXPECT_TRUE(FlowFlagForPosition(3));
    // Position -1, which a Qt list gives when nothing is selected, counts as off.
    EXPECT_FALSE(FlowFlagForPosition(-1));
}

TEST(BaudRate, FollowsTheListAndFallsBackTo128000) {
    EXPECT_EQ(BaudRateForPosition(0), 1200u);
    EXPECT_EQ(BaudRateForPosition(3), 9600u);
    EXPECT_EQ(BaudRateForPosition(7), 115200u);
    EXPECT_EQ(BaudRateForPosition(8), 128000u);
    // A position outside the list gives 128000 instead of an error, the same rate as position 8.
    EXPECT_EQ(BaudRateForPosition(-1), 128000u);
    EXPECT_EQ(BaudRateForPosition(42), 128000u);
}

TEST(ClockText, IsLocalTimeWithDashesAndColons) {
    setenv("TZ", "UTC", 1);
    // Makes the C library read the new TZ value. The setting belongs to the process and stays for
    // tests that run after this one.
    tzset();
    // 2026-12-20 03:04:05 UTC
    EXPECT_EQ(FormatClockText(1797735845), u"2026-12-20 03:04:05");
}

TEST(UpdaterToken, IsThirteenLetters) {
    const std::string token = kUpdaterLaunchToken;
    ASSERT_EQ(token.size(), 13u);
    for (char letter : token) {
        EXPECT_TRUE((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'));
    }
}
// The updater comes from beside the program or from the installed data folder, never
// from the working folder: there, a file of that name may be anything.
class UpdaterLookup : public ::testing::Test {
  protected:
    UpdaterLookup() {
        // The folder must exist even when no updater is in it, because installed_ passes through
        // it with "..".
        std::filesystem::create_directories(bin_);
        std::filesystem::create_directories(folder_.file("work/myTitle"));
        // An executable decoy in what becomes the working folder; a lookup relative to that folder
        // would find it.
        AddProgram(folder_.file("work/myTitle/Updravo"));
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.file("work"));
    }
    // Runs before the members are destroyed, so the process has left folder_ by the time that
    // goes.
    ~UpdaterLookup() override { std::filesystem::current_path(previous_); }

    static void AddProgram(const std::string &path, mode_t mode = 0755) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << "#!/bin/sh\n";
        // A file made by ofstream has no execute permission, so the mode is set separately, which
        // also keeps the umask out of it.
        chmod(path.c_str(), mode);
    }

    TempFolder folder_;
    const std::string bin_ = folder_.file("bin");
    const std::string beside_ = bin_ + "/myTitle/Updravo";
    // Compared as written, so the lookup has to return the path with its ".." unresolved.
    const std::string installed_ = bin_ + "/../share/korvex/myTitle/Updravo";
    std::filesystem::path previous_;
};

TEST_F(UpdaterLookup, NoneInstalledNamesTheOneBesideTheProgram) {
    // Nothing exists at this path here: a returned path is no proof that an updater is there.
    EXPECT_EQ(UpdaterProgramPath(bin_), beside_);
}

TEST_F(UpdaterLookup, TheOneBesideTheProgramComesFirst) {
    AddProgram(beside_);
    AddProgram(installed_);
    EXPECT_EQ(UpdaterProgramPath(bin_), beside_);
}

TEST_F(UpdaterLookup, InstalledDataFolderWhenNoneIsBesideTheProgram) {
    AddProgram(beside_, 0644);  // not executable
    AddProgram(installed_);
    EXPECT_EQ(UpdaterProgramPath(bin_), installed_);
}

}  // namespace
