// Texts as the job log shows them: quoted, UTF-8, with control characters escaped.
#include "tools/virtual-printer/LogText.h"

#include "tools/virtual-printer/CodePages.h"

#include <gtest/gtest.h>

#include <string>

namespace vprinter {
namespace {

// The name becomes the end of the test's name, so it has to be unique and made of letters and
// digits only, as GoogleTest requires.
struct QuotedCase {
    const char *name;
    std::u16string text;
    std::string logged;
};

class QuotedTextTest : public ::testing::TestWithParam<QuotedCase> {};

TEST_P(QuotedTextTest, IsLoggedAsUtf8WithItsControlsEscaped) {
    const QuotedCase &c = GetParam();
    // The line starts with some text to show that quoting adds to it and does not replace it.
    std::string line = "text ";
    AppendQuoted(line, Utf8(c.text));
    EXPECT_EQ(line, "text " + c.logged);
}

// In the expected texts \\x1F is four visible characters, while \xC3 is one real byte. The
// Controls text needs its length of 3, or it would end at its leading zero. In LeadBeforeAPair the
// first D83D is followed by another lead, so it alone becomes U+FFFD and the remaining two form
// U+1F600.
INSTANTIATE_TEST_SUITE_P(
    Texts, QuotedTextTest,
    ::testing::Values(
        QuotedCase{"Empty", u"", "\"\""}, QuotedCase{"Plain", u"Quvra 10,00", "\"Quvra 10,00\""},
        QuotedCase{"QuoteAndBackslash", u"say \"hi\" \\ ok", "\"say \\\"hi\\\" \\\\ ok\""},
        QuotedCase{"Controls", std::u16string(u"\0\x1F\x7F", 3), "\"\\x00\\x1F\\x7F\""},
        QuotedCase{"Accents", u"Informática opção", "\"Inform\xC3\xA1tica op\xC3\xA7\xC3\xA3o\""},
        QuotedCase{"TwoAndThreeByteCharacters", u"\u00B5\u0800\uFFFF",
                   "\"\xC2\xB5\xE0\xA0\x80\xEF\xBF\xBF\""},
        QuotedCase{"Chinese", u"中文", "\"\xE4\xB8\xAD\xE6\x96\x87\""},
        // A surrogate pair is one character; a lone half is U+FFFD.
        QuotedCase{"SurrogatePair", u"\U0001F600", "\"\xF0\x9F\x98\x80\""},
        QuotedCase{"LoneLeadSurrogate", u"a\xD800", "\"a\xEF\xBF\xBD\""},
        QuotedCase{"LoneTrailSurrogate", u"\xDC00z", "\"\xEF\xBF\xBDz\""},
        QuotedCase{"LeadBeforeAPair", u"\xD83D\xD83D\xDE00", "\"\xEF\xBF\xBD\xF0\x9F\x98\x80\""}),
    [](const auto &info) { return std::string(info.param.name); });

// Bytes above 7F pass through unchanged, while the tab, one byte, becomes the four characters
// \x09.
TEST(QuotedUtf8Test, Utf8IsKeptAndItsControlsEscaped) {
    EXPECT_EQ(Quoted("op\xC3\xA7\xC3\xA3o\t\"x\"\\"), "\"op\xC3\xA7\xC3\xA3o\\x09\\\"x\\\"\\\\\"");
}

TEST(QuotedUtf8Test, AppendsAfterWhatIsThere) {
    std::string line(200, 'x');
    AppendQuoted(line, "\x01");
    EXPECT_EQ(line, std::string(200, 'x') + "\"\\x01\"");
}

}  // namespace
}  // namespace vprinter
