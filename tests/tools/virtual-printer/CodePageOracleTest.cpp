// The printer decodes text with tables of its own. Over every byte (and every GBK pair)
// its tables must agree with the program's conversion, and every character the printer
// reads must be what the program sends for that byte.
#include "link/Conversions.h"
#include "tools/virtual-printer/CodePages.h"
#include "tools/virtual-printer/LogText.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <set>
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

// A single-byte table is decoded a byte at a time from a table worked out once; a whole
// text of every byte must come out as ICU's converter decodes it in one piece.
TEST(CodePageOracle, EveryHostPageDecodesAWholeTextAsItsConverterDoes) {
    std::set<int> hosts;
    for (int code = 0; code <= 0xFF; ++code) {
        if (!vprinter::CodePageLabel(code).empty()) {
            hosts.insert(vprinter::HostCodePage(code));
        }
    }
    std::string every;
    for (int value = 0; value <= 0xFF; ++value) {
        every += static_cast<char>(value);
    }
    for (const int host : hosts) {
        const std::string name = host == kCodePageGbk           ? "GBK"
                                 : host >= 1250 && host <= 1258 ? "windows-" + std::to_string(host)
                                                                : "ibm-" + std::to_string(host);
        UErrorCode error = U_ZERO_ERROR;
        UConverter *converter = ucnv_open(name.c_str(), &error);
        ASSERT_TRUE(U_SUCCESS(error)) << name;
        // What ICU leaves out, the printer prints as "?".
        ucnv_setToUCallBack(
            converter,
            [](const void *, UConverterToUnicodeArgs *args, const char *, int32_t,
               UConverterCallbackReason reason, UErrorCode *failure) {
                if (reason <= UCNV_IRREGULAR) {
                    *failure = U_ZERO_ERROR;
                    const UChar questionMark = u'?';
                    ucnv_cbToUWriteUChars(args, &questionMark, 1, 0, failure);
                }
            },
            nullptr, nullptr, nullptr, &error);
        std::u16string expected(every.size() * 2, u'\0');
        const int32_t length =
            ucnv_toUChars(converter, expected.data(), static_cast<int32_t>(expected.size()),
                          every.data(), static_cast<int32_t>(every.size()), &error);
        ucnv_close(converter);
        ASSERT_TRUE(U_SUCCESS(error)) << name;
        expected.resize(static_cast<size_t>(length));
        std::u16string decoded = vprinter::DecodeCodePage(every, host);
        if (host == kCodePagePortuguese) {
            // Where the printer corrects IBM's table (checked above), the test takes ICU's.
            for (const int corrected : {0x1A, 0x1C, 0x7F, 0xE6}) {
                decoded[static_cast<size_t>(corrected)] = expected[static_cast<size_t>(corrected)];
            }
        }
        EXPECT_EQ(decoded, expected) << name;
    }
}

// Without paper the log's text is quoted straight from the bytes; it must read as the
// decoded text quoted, on every printer code table and in Chinese mode.
TEST(CodePageOracle, TextQuotedFromTheBytesReadsAsTheDecodedTextQuoted) {
    std::string every;
    for (int value = 0; value <= 0xFF; ++value) {
        every += static_cast<char>(value);
    }
    every += "\xB0\xA1\xD6\xD0";  // two GBK characters
    // Plain ASCII is copied eight bytes at a time: the quote, the backslash, DEL and a
    // high byte land at every place of an eight-byte piece.
    for (int shift = 0; shift < 8; ++shift) {
        every += std::string(static_cast<size_t>(shift), 'a') +
                 "Quvra \"Informatica\" 12345 R$ 10,00 C:\\caixa ~\x7F~\xA0 fim de cupom";
    }
    for (const bool chinese : {false, true}) {
        for (int code = 0; code <= 0xFF; ++code) {
            if (vprinter::CodePageLabel(code).empty()) {
                continue;
            }
            vprinter::PrinterState state;
            state.codePage = code;
            state.chineseMode = chinese;
            std::string direct = "text ";
            vprinter::AppendQuotedPrinterText(direct, vprinter::PrinterTextHost(state), every);
            std::string decoded = "text ";
            vprinter::AppendQuoted(decoded,
                                   vprinter::Utf8(vprinter::DecodePrinterText(state, every)));
            ASSERT_EQ(direct, decoded) << "code table " << code << " chinese " << chinese;
        }
    }
}
