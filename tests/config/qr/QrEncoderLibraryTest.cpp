/*
 * Checks the text rules around the encoder library without loading it: whether an answer means
 * success, how a path's backslashes are doubled and restored, and how error correction levels and
 * module sizes are read from setting texts. The tests share no state; apart from the levels, which
 * are looped over, the inputs come from tables of named cases.
 */
#include "config/qr/core/QrEncoderLibrary.h"

#include <gtest/gtest.h>

namespace {

struct AnswerCase {
    // Becomes part of the test name, so it must be unique in its table and hold only letters,
    // digits and underscores.
    const char *name;
    const char *answer;
    bool succeeded;
};

class EncoderAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(EncoderAnswerTest, JudgesTheAnswerByteByByte) {
    EXPECT_EQ(EncoderSucceeded(GetParam().answer), GetParam().succeeded);
}

// An answer succeeds only if it sorts after "(null)" as unsigned bytes: "!done" fails because 0x21
// is below 0x28, while "(nulm" passes at its fifth character. HighByte needs the unsigned
// comparison, as 0xE7 would be negative in a signed char.
INSTANTIATE_TEST_SUITE_P(Cases, EncoderAnswerTest,
                         ::testing::Values(AnswerCase{"Null", nullptr, false},
                                           AnswerCase{"Empty", "", false},
                                           AnswerCase{"NullMark", "(null)", false},
                                           AnswerCase{"PrefixOfNullMark", "(nul", false},
                                           AnswerCase{"SortsBefore", "!done", false},
                                           AnswerCase{"LongerThanNullMark", "(null)x", true},
                                           AnswerCase{"SortsAfter", "(nulm", true},
                                           AnswerCase{"StatusText", "QR version 1", true},
                                           AnswerCase{"HighByte", "\xE7", true}),
                         [](const auto &info) { return info.param.name; });

struct PathCase {
    const char *name;
    const char *path;
    const char *doubled;
};

class BackslashTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(BackslashTest, DoublesAndComesBack) {
    EXPECT_EQ(DoubleBackslashes(GetParam().path), GetParam().doubled);
    EXPECT_EQ(UndoubleBackslashes(GetParam().doubled), GetParam().path);
}

// Adjacent has two backslashes that become four; undoing must take them in pairs, giving two again
// and not one.
INSTANTIATE_TEST_SUITE_P(
    Cases, BackslashTest,
    ::testing::Values(PathCase{"LinuxPath", "/home/ana/Printer.ini", "/home/ana/Printer.ini"},
                      PathCase{"WindowsPath", "C:\\Tools\\Printer.ini",
                               "C:\\\\Tools\\\\Printer.ini"},
                      PathCase{"Adjacent", "/a\\\\b", "/a\\\\\\\\b"},
                      PathCase{"Trailing", "/a\\", "/a\\\\"}, PathCase{"Empty", "", ""}),
    [](const auto &info) { return info.param.name; });

TEST(ErrorCorrectionText, NamesTheFourLevelsBothWays) {
    const std::u16string texts[] = {u"7%", u"15%", u"25%", u"30%"};
    // The enum values 0 to 3 must follow the order of these texts; reordering the enumerators
    // breaks the cast.
    for (int i = 0; i < 4; ++i) {
        const auto level = static_cast<QrErrorCorrection>(i);
        EXPECT_EQ(ErrorCorrectionText(level), texts[i]);
        EXPECT_EQ(ErrorCorrectionFromText(texts[i]), level);
    }
    EXPECT_FALSE(ErrorCorrectionFromText(u"7").has_value());
    EXPECT_FALSE(ErrorCorrectionFromText(u"").has_value());
}

struct SizeCase {
    const char *name;
    std::u16string text;
    std::optional<int> size;
};

class ModuleSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ModuleSizeTest, ReadsLeadingDigitsInRange) {
    EXPECT_EQ(ModuleSizeFromText(GetParam().text), GetParam().size);
}

// Sizes run from 1 to 16. Reading stops at the first non-digit, so 7px gives 7, while x7 and -3
// have no leading digit. Huge does not fit a 32-bit int and must come back empty, not wrapped.
INSTANTIATE_TEST_SUITE_P(Cases, ModuleSizeTest,
                         ::testing::Values(SizeCase{"One", u"1", 1}, SizeCase{"Sixteen", u"16", 16},
                                           SizeCase{"TrailingText", u"7px", 7},
                                           SizeCase{"Zero", u"0", std::nullopt},
                                           SizeCase{"Seventeen", u"17", std::nullopt},
                                           SizeCase{"Huge", u"99999999999", std::nullopt},
                                           SizeCase{"Empty", u"", std::nullopt},
                                           SizeCase{"Letters", u"x7", std::nullopt},
                                           SizeCase{"Negative", u"-3", std::nullopt}),
                         [](const auto &info) { return info.param.name; });

}  // namespace
