/*
 * Pins down the conversions between text and bytes: hex text and the hex view, code pages 860, 936
 * and 1252, and UTF-8. The larger groups are tables, where a case struct carries input and
 * expected output and a parameterised test runs once per row under the row's name. Some rules
 * recur across the tables: hex parsing, the hex view and code page decoding stop at the first zero
 * byte, and a character the page lacks becomes one question mark. Round-trip tests then join two
 * directions and show what survives.
 */
#include "link/Conversions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAreArray;

// Takes the length from the view, so zero bytes inside the text are kept, and bytes from 0x80 up
// arrive as 128 to 255 whatever the sign of char.
std::vector<uint8_t> Bytes(std::string_view text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// ---------------------------------------------------------------------------------------
// ParseHexText

struct HexCase {
    const char *name;
    // A std::string rather than a pointer, so that a case can hold a zero byte with more text
    // behind it.
    std::string input;
    std::vector<uint8_t> expected;  // empty: rejected
};

// GoogleTest finds this overload through the argument's namespace, so it must stay beside HexCase;
// failures then show the case's name.
void PrintTo(const HexCase &c, std::ostream *os) {
    *os << c.name;
}

class ParseHexTextTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(ParseHexTextTest, GivesTheBytesOrRejects) {
    const HexCase &c = GetParam();
    // Rejected input and input without digits both give an empty vector, so this overload does not
    // tell them apart.
    EXPECT_THAT(ParseHexText(c.input), ElementsAreArray(c.expected));
}

// The Print path converts in place: the output is the input array itself.
TEST_P(ParseHexTextTest, WorksInPlaceAndCounts) {
    const HexCase &c = GetParam();
    std::vector<uint8_t> buffer = Bytes(c.input);
    // The terminating zero is counted in the size passed below. It also gives the empty case a
    // real element to point at.
    buffer.push_back(0);
    // Sharing one array works because a byte written uses up at least one digit read, so writing
    // cannot overtake reading: "1B 40" takes 5 characters and leaves 2 bytes.
    const int32_t count = ParseHexText(buffer.data(), buffer.size(), buffer.data());
    // Must hold before the range below is built, since a larger count could run past the buffer.
    // For rejected input the count is 0, and what is left in the buffer is not checked.
    ASSERT_EQ(count, static_cast<int32_t>(c.expected.size()));
    EXPECT_THAT(std::vector<uint8_t>(buffer.begin(), buffer.begin() + count),
                ElementsAreArray(c.expected));
}

// Digits pair from the left within a run, and one left over becomes a byte of its own: "123" gives
// 12 and 03, while "1 23" gives 01 and 23. Blank, CR and LF separate; comma and tab do not. One
// bad character rejects the whole input, even after good pairs as in "1B 4G", but characters
// behind a zero byte are not looked at, so the "zz" there does no harm.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseHexTextTest,
    ::testing::Values(HexCase{"BlankSeparated", "1B 40", {0x1B, 0x40}},
                      HexCase{"LowerCaseRun", "1b40", {0x1B, 0x40}},
                      HexCase{"OddRunEndsWithLoneDigit", "1B4", {0x1B, 0x04}},
                      HexCase{"LoneDigit", "F", {0x0F}},
                      HexCase{"PairsGreedilyFromLeft", "123", {0x12, 0x03}},
                      HexCase{"LoneDigitThenPair", "1 23", {0x01, 0x23}},
                      HexCase{"OddLetters", "ABC", {0xAB, 0x0C}},
                      HexCase{"LoneDigitsBeforeSeparators", "a\rb\nc", {0x0A, 0x0B, 0x0C}},
                      HexCase{"LineEndsSeparate", "  1B\r\n40\n\r\n", {0x1B, 0x40}},
                      HexCase{"EndsAtZeroByte", std::string("1B\0zz", 5), {0x1B}},
                      HexCase{"Comma", "1B,40", {}}, HexCase{"Tab", "1B\t40", {}},
                      HexCase{"HexPrefix", "0x1B", {}}, HexCase{"NonHexLetterInPair", "1B 4G", {}},
                      HexCase{"NonHexLoneLetter", "1B G", {}},
                      HexCase{"HighByteCharacter", "1B \xC3\xA7", {}},
                      HexCase{"OnlySeparators", " \r\n  \n", {}}, HexCase{"Empty", "", {}}),
    [](const ::testing::TestParamInfo<HexCase> &info) { return info.param.name; });

// ---------------------------------------------------------------------------------------
// FormatHexView

struct ViewCase {
    const char *name;
    // Holds its own length, which lets a case place a zero byte in the middle.
    std::string bytes;
    std::u16string expected;
};

void PrintTo(const ViewCase &c, std::ostream *os) {
    *os << c.name;
}

class FormatHexViewTest : public ::testing::TestWithParam<ViewCase> {};

// The input is raw bytes and the result UTF-16 text for display.
TEST_P(FormatHexViewTest, FormatsTheView) {
    EXPECT_EQ(FormatHexView(GetParam().bytes), GetParam().expected);
}

// A line break follows LF, and also the byte after a CR, whatever that byte is. CR LF therefore
// breaks once, after the LF, and "\rA" breaks after 41. A CR with nothing behind it gives no
// break. The break comes before the separating blank, so a new line starts with a blank: "\nA"
// gives 0A, the break, then " 41".
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatHexViewTest,
    ::testing::Values(ViewCase{"CrLfBreaksOnce", "AB\r\nC", u"41 42 0D 0A\r\n 43"},
                      ViewCase{"LoneCrBreaksAfterTheNextByte", "\rA", u"0D 41\r\n"},
                      ViewCase{"CrAtTheEndDoesNotBreak", "A\r", u"41 0D"},
                      ViewCase{"LeadingLineFeed", "\nA", u"0A\r\n 41"},
                      ViewCase{"UpperCaseDigits", "\xFF\x80\xab", u"FF 80 AB"},
                      ViewCase{"EndsAtZeroByte", std::string("A\0B", 3), u"41"},
                      ViewCase{"Empty", "", u""}),
    [](const ::testing::TestParamInfo<ViewCase> &info) { return info.param.name; });

// The view parses back into the bytes it shows.
TEST(FormatHexView, ParsesBackToTheSameBytes) {
    // Mixes control bytes, CR LF and a doubled CR, so that several line breaks fall into the view.
    // It holds no zero byte, because the view would end there and the round trip would lose the
    // rest.
    const std::string bytes = "\x1B@Line\r\n\x1D\x56\x01\r\r\nX";
    // Works because the view's separators, blank, CR and LF, are the ones the parser skips. The
    // view is UTF-16 and the parser takes bytes, hence the UTF-8 step.
    EXPECT_THAT(ParseHexText(ToUtf8(FormatHexView(bytes))), ElementsAreArray(Bytes(bytes)));
}

// ---------------------------------------------------------------------------------------
// Code pages

TEST(ToCodePage, WelcomeTextThroughPortugueseCodePage) {
    // The accented letters á, ç, ã, õ-free as the text is, and é each become a single byte, while
    // CR LF pairs pass through unchanged.
    const std::u16string welcome =
        u"Quvra Informática, sua melhor opção em\r\n\r\nImpressoras Térmicas do mercado!\r\n"
        u"\r\nVisite nosso site e conheça a linha\r\n\r\ncompleta de produtos Quvra.\r\n";
    // The literal is split after \x87 because the next letter, "a", is a hex digit and would
    // otherwise be read as part of the escape.
    const std::string expected =
        "Quvra Inform\xA0tica, sua melhor op\x87\x84o em\r\n\r\nImpressoras T\x82rmicas do "
        "mercado!\r\n\r\nVisite nosso site e conhe\x87"
        "a a linha\r\n\r\ncompleta de produtos Quvra.\r\n";
    EXPECT_EQ(ToCodePage(welcome, kCodePagePortuguese, true), expected);
}

// The composite check joins a letter and its combining mark before the lookup.
TEST(ToCodePage, ComposesDecomposedLettersWhenAsked) {
    // Four code units: c with a combining cedilla, then a with a combining tilde.
    const std::u16string decomposed = u"c\u0327a\u0303";
    // Joined first, the pairs become ç and ã, one byte each.
    EXPECT_EQ(ToCodePage(decomposed, kCodePagePortuguese, true), "\x87\x84");
    // Without joining, the base letters fit and each mark is looked up alone, which page 860
    // cannot hold, so it becomes a question mark.
    EXPECT_EQ(ToCodePage(decomposed, kCodePagePortuguese, false), "c?a?");
    // Only letters followed by marks are joined: the Angstrom sign is no letter Å.
    EXPECT_EQ(ToCodePage(u"\u212BA\u030A", kAnsiCodePage, true), "?\xC5");
}

struct EncodeCase {
    const char *name;
    int codePage;
    // UTF-16, so a character outside the basic plane takes two units here.
    std::u16string text;
    std::string expected;
};

void PrintTo(const EncodeCase &c, std::ostream *os) {
    *os << c.name;
}

class ToCodePageTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(ToCodePageTest, UsesTheWindowsTableWithoutLookAlikes) {
    const EncodeCase &c = GetParam();
    // Leaves out the composite argument, so these cases run with its default.
    EXPECT_EQ(ToCodePage(c.text, c.codePage), c.expected);
}

// Lookup is exact: Ā becomes "?" rather than "A", and page 860 takes the micro sign U+00B5 but not
// the Greek mu U+03BC. Replacement counts characters, not code units, so the emoji's surrogate
// pair gives one "?", as does a lone surrogate. In page 1252, U+0081 and U+008D keep their values
// as bytes. The surrogate literal is split because the "B" after it would be read as another hex
// digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToCodePageTest,
    ::testing::Values(
        EncodeCase{"Cp860Accents", 860, u"çãÇé", "\x87\x84\x80\x82"},
        EncodeCase{"Cp860ControlsStayInPlace", 860, u"\u001A\u001C\u007F", "\x1A\x1C\x7F"},
        EncodeCase{"Cp860NoBreakSpace", 860, u"\u00A0", "\xFF"},
        EncodeCase{"Cp860MicroSign", 860, u"\u00B5", "\xE6"},
        EncodeCase{"Cp860NoGreekMu", 860, u"\u03BC", "?"},
        EncodeCase{"Cp860NoEuro", 860, u"€", "?"},
        EncodeCase{"Cp860NoBestFitForAMacron", 860, u"Ā", "?"},
        EncodeCase{"Cp860Chinese", 860, u"中A", "?A"}, EncodeCase{"Cp1252Euro", 1252, u"€", "\x80"},
        EncodeCase{"Cp1252UndefinedBytesRoundTrip", 1252, u"\u0081\u008D", "\x81\x8D"},
        EncodeCase{"Cp1252Quotes", 1252, u"‘’", "\x91\x92"},
        EncodeCase{"Cp1252NoBestFitForAMacron", 1252, u"Āb", "?b"},
        EncodeCase{"Cp1252NoBestFitForInfinity", 1252, u"∞", "?"},
        EncodeCase{"Cp936Chinese", 936, u"中文", "\xD6\xD0\xCE\xC4"},
        EncodeCase{"Cp936Euro", 936, u"€", "\x80"},
        EncodeCase{"Cp936MiddleDot", 936, u"\u00B7", "\xA1\xA4"},
        EncodeCase{"Cp936NoBestFitForMicro", 936, u"µ", "?"},
        EncodeCase{"Cp936NoKatakanaMiddleDot", 936, u"\u30FB", "?"},
        EncodeCase{"OneQuestionMarkPerCharacter", 936, u"A😀B", "A?B"},
        EncodeCase{"UnpairedSurrogate", 1252,
                   std::u16string(u"A\xD800"
                                  u"B"),
                   "A?B"},
        EncodeCase{"EmptyText", 936, u"", ""}),
    [](const ::testing::TestParamInfo<EncodeCase> &info) { return info.param.name; });

struct DecodeCase {
    const char *name;
    int codePage;
    // Sized explicitly where a zero byte is inside, as a plain literal would be cut there.
    std::string bytes;
    std::u16string expected;
};

void PrintTo(const DecodeCase &c, std::ostream *os) {
    *os << c.name;
}

class FromCodePageTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(FromCodePageTest, DecodesUpToTheFirstZero) {
    const DecodeCase &c = GetParam();
    EXPECT_EQ(FromCodePage(c.bytes, c.codePage), c.expected);
}

// Page 936 uses two bytes for a Chinese character, so D6 D0 decodes to one; a lead byte with
// nothing behind it gives "?". A zero byte ends the text even when valid pairs follow, and a
// leading zero gives empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, FromCodePageTest,
    ::testing::Values(
        DecodeCase{"Cp860Accents", 860, "\x87\x84", u"çã"},
        DecodeCase{"Cp860ControlsStayInPlace", 860, "\x1A\x1C\x7F", u"\u001A\u001C\u007F"},
        DecodeCase{"Cp860MicroSign", 860, "\xE6", u"\u00B5"},
        DecodeCase{"Cp1252High", 1252, "\x80\x81\xE3", u"€\u0081ã"},
        DecodeCase{"Cp936Chinese", 936, "\xD6\xD0\xCE\xC4", u"中文"},
        DecodeCase{"Cp936TruncatedPair", 936, "A\xD6", u"A?"},
        DecodeCase{"Cp1252StopsAtZero", 1252, std::string("AB\0CD", 5), u"AB"},
        DecodeCase{"Cp936StopsAtZero", 936, std::string("\xD6\xD0\0\xCE\xC4", 5), u"中"},
        DecodeCase{"LeadingZero", 860, std::string("\0A", 2), u""}),
    [](const ::testing::TestParamInfo<DecodeCase> &info) { return info.param.name; });

TEST(CodePages, GbkRoundTrip) {
    const std::u16string text = u"打印测试 Teste Impressão? 中文€\r\n";
    // Only ã is lost, as page 936 has no such letter; the Chinese text, the euro sign and the line
    // end come back unchanged.
    const std::u16string expected = u"打印测试 Teste Impress?o? 中文€\r\n";
    EXPECT_EQ(FromCodePage(ToCodePage(text, kCodePageGbk), kCodePageGbk), expected);
}

// Exactly the characters that ToCodePage turns into "?", each once, in order.
struct OutsideCase {
    const char *name;
    std::u16string text;
    int codePage;
    // Whole code points, so that a surrogate pair is one entry.
    std::vector<char32_t> outside;
};

void PrintTo(const OutsideCase &c, std::ostream *os) {
    *os << c.name;
}

class CharactersOutside : public ::testing::TestWithParam<OutsideCase> {};

TEST_P(CharactersOutside, AreTheOnesThatBecomeQuestionMarks) {
    const OutsideCase &c = GetParam();
    EXPECT_EQ(CharactersOutsideCodePage(c.text, c.codePage), c.outside);
}

// Order is that of first appearance: 打 occurs twice in the second case but is listed once, before
// 印. A question mark already in the text fits the page and is not reported. An unpaired surrogate
// is listed under its own value.
INSTANTIATE_TEST_SUITE_P(
    Cases, CharactersOutside,
    ::testing::Values(OutsideCase{"AllFit", u"Impressão € ?", 1252, {}},
                      OutsideCase{"ChineseInWindows1252", u"打印 打 x", 1252, {U'打', U'印'}},
                      OutsideCase{"PairOutsideTheBasicPlane", u"a😀", 1252, {U'😀'}},
                      OutsideCase{"UnpairedSurrogate",
                                  std::u16string(u"a") + char16_t(0xD800),
                                  1252,
                                  {char32_t(0xD800)}},
                      OutsideCase{"GreekMuInCodePage860", u"µμ", 860, {U'μ'}},
                      OutsideCase{"ChineseFitsGbk", u"打印€", 936, {}}),
    [](const ::testing::TestParamInfo<OutsideCase> &info) { return info.param.name; });

TEST(CodePages, OnlyTheProgramsPagesAreSupported) {
    EXPECT_TRUE(IsSupportedCodePage(860));
    EXPECT_TRUE(IsSupportedCodePage(936));
    EXPECT_TRUE(IsSupportedCodePage(1252));
    EXPECT_FALSE(IsSupportedCodePage(437));
    // An unsupported page gives an empty result even for plain ASCII, the same as for empty text,
    // so callers that must tell these apart need IsSupportedCodePage.
    EXPECT_EQ(ToCodePage(u"A", 437), "");
    EXPECT_EQ(FromCodePage("A", 437), u"");
}

// ---------------------------------------------------------------------------------------
// UTF-8 helpers

TEST(Utf8, RoundTripAndReplacement) {
    // Covers encoded lengths of two, three and four bytes; the last character is a surrogate pair
    // that must be joined before encoding.
    const std::u16string text = u"ç中😀";
    EXPECT_EQ(ToUtf8(text), "\xC3\xA7\xE4\xB8\xAD\xF0\x9F\x98\x80");
    EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
    // A lone surrogate has no UTF-8 form and becomes U+FFFD, the bytes EF BF BD.
    EXPECT_EQ(ToUtf8(std::u16string(u"A\xDC00")), "A\xEF\xBF\xBD");
    // The invalid byte is replaced and decoding goes on, so the B after it survives.
    EXPECT_EQ(FromUtf8("A\xFF"
                       "B"),
              u"A\uFFFDB");
}

TEST(Utf8, Validity) {
    EXPECT_TRUE(IsValidUtf8(""));
    EXPECT_TRUE(IsValidUtf8("plain"));
    EXPECT_TRUE(IsValidUtf8("\xC3\xA7\xF0\x9F\x98\x80"));
    // Single-byte text with ã as E3: in UTF-8 that byte opens a three-byte sequence, and the "o"
    // behind it is no continuation byte.
    EXPECT_FALSE(IsValidUtf8("Impress\xE3o"));
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // an encoded surrogate
    // A lead byte that needs one more byte, cut off at the end of the text.
    EXPECT_FALSE(IsValidUtf8("\xC3"));
}

}  // namespace
