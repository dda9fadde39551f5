// The printer decodes text with tables of its own. Over every byte (and every GBK pair)
// its tables must agree with the program's conversion, and every character the printer
// reads must be what the program sends for that byte.
#include "link/Conversions.h"
#include "tools/virtual-printer/CodePages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class CodePageOracle : public ::testing::TestWithParam<int> {};

TEST_P(CodePageOracle, EverySingleByteDecodesAsTheProgramEncodesIt) {
    const int page = GetParam();
    for (int value = 1; value <= 0xFF; ++value) {
        const std::string byte(1, static_cast<char>(value));
        const std::u16string printed = vprinter::DecodeCodePage(byte, page);
        EXPECT_EQ(printed, FromCodePage(byte, page)) << "page " << page << " byte " << value;
        if (printed.size() == 1 && printed != u"?") {
            EXPECT_EQ(ToCodePage(printed, page), byte) << "page " << page << " byte " << value;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ProgramPages, CodePageOracle,
                         ::testing::Values(kCodePagePortuguese, kCodePageGbk, kAnsiCodePage),
                         [](const auto &info) { return "CodePage" + std::to_string(info.param); });

TEST(CodePageOracle, EveryGbkPairDecodesAsTheProgramEncodesIt) {
    int checked = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            const std::u16string printed = vprinter::DecodeCodePage(pair, kCodePageGbk);
            ASSERT_EQ(printed, FromCodePage(pair, kCodePageGbk)) << lead << " " << trail;
            if (printed.size() == 1 && printed != u"?") {
                ASSERT_EQ(ToCodePage(printed, kCodePageGbk), pair) << lead << " " << trail;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 20000);  // GBK defines 21,886 characters
}

// Where the printer's 860 table corrects ICU's IBM one, it holds the Windows characters.
TEST(CodePageOracle, PortugueseTableHoldsTheWindowsCharacters) {
    EXPECT_EQ(vprinter::DecodeCodePage("\x1A\x1C\x7F\xE6", kCodePagePortuguese),
              u"\u001A\u001C\u007F\u00B5");
}

}  // namespace
