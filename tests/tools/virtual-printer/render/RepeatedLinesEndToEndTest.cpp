// Lines printed again are copied from their first printing: a line is never taken for
// another that differs from it only in its style or place.
#include "tests/tools/virtual-printer/render/PaperPrintFixture.h"

#include <QByteArray>
#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;

TEST_F(PaperPrintTest, LinesPrintedAgainLookAsEachDoesPrintedAlone) {
    // The same characters in every style and place, then all of them once more.
    const std::vector<std::string_view> variants = {
        "Ab\n"sv,
        "\x1b"
        "E\x01"
        "Ab\x1b"
        "E\x00\n"sv,
        "\x1b-\x01"
        "Ab\x1b-\x00\n"sv,
        "\x1bM\x01"
        "Ab\x1bM\x00\n"sv,
        "\x1d!\x10"
        "Ab\x1d!\x00\n"sv,
        "\x1d!\x01"
        "Ab\x1d!\x00\n"sv,
        "\x1b"
        "a\x01"
        "Ab\n\x1b"
        "a\x00"sv,
        "\x1b"
        "a\x02"
        "Ab\n\x1b"
        "a\x00"sv,
        "A\tb\n"sv,
        "Ab \n"sv,
        "bA\n"sv,
    };
    std::string together = "\x1b@";
    for (int round = 0; round < 2; ++round) {
        for (const std::string_view variant : variants) {
            together += variant;
        }
    }
    Print({Of(together)});
    for (const std::string_view variant : variants) {
        renderer = MakeRenderer();  // a paper that has printed nothing before
        Print({Of("\x1b@" + std::string(variant))});
    }

    const QImage all = Picture(1).convertToFormat(QImage::Format_Mono);
    int top = 0;
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < variants.size(); ++i) {
            const QImage alone =
                Picture(static_cast<int>(i) + 2).convertToFormat(QImage::Format_Mono);
            ASSERT_LE(top + alone.height(), all.height());
            EXPECT_TRUE(all.copy(0, top, all.width(), alone.height()) == alone)
                << "variant " << i << ", round " << round;
            top += alone.height();
        }
    }
    EXPECT_EQ(top, all.height());
}

TEST_F(PaperPrintTest, ManyDifferentLinesPrintedTwiceKeepTheirOwnRows) {
    // More lines than the paper can tell apart by a hash of a few bits: some share where
    // they are remembered, and each must still be drawn as itself.
    constexpr int kLines = 300;
    constexpr int kRows = 24;
    const vprinter::TextStyle style;
    renderer->SetLineSpacing(kRows);
    std::string expected;
    for (int round = 0; round < 2; ++round) {
        for (int line = 0; line < kLines; ++line) {
            char text[16];
            std::snprintf(text, sizeof text, "line %03d", line);
            renderer->PrintText(QString::fromLatin1(text).toStdU16String(), style);
            renderer->LineFeed();
            expected += std::string(text) + "\n";
        }
    }
    renderer->Cut();

    EXPECT_EQ(Transcript(1), expected);
    const QImage picture = Picture(1).convertToFormat(QImage::Format_Mono);
    ASSERT_EQ(picture.height(), 2 * kLines * kRows);
    const auto rowsOf = [&picture](int line) {
        const QImage rows = picture.copy(0, line * kRows, picture.width(), kRows);
        return QByteArray(reinterpret_cast<const char *>(rows.constBits()),
                          static_cast<qsizetype>(rows.sizeInBytes()));
    };
    QSet<QByteArray> different;
    for (int line = 0; line < kLines; ++line) {
        different.insert(rowsOf(line));
        EXPECT_EQ(rowsOf(kLines + line), rowsOf(line)) << "line " << line;
    }
    EXPECT_EQ(different.size(), kLines);
}

TEST_F(PaperPrintTest, LinesPrintedAgainOnUsedPaperShowOnlyThemselves) {
    // The page's storage holds the last receipt's dots where the next copies its lines
    // and where it feeds the paper after them: the first receipt's lines leave no gap.
    const vprinter::TextStyle style;
    const auto print = [&style](vprinter::ReceiptRenderer &paper,
                                std::initializer_list<std::u16string_view> lines) {
        for (const std::u16string_view line : lines) {
            paper.PrintText(line, style);
            paper.LineFeed();
        }
        paper.Cut();
    };
    const std::u16string full(48, u'H');
    renderer->SetLineSpacing(vprinter::kFontACellHeight);
    print(*renderer, {full, full, full, full});
    renderer->SetLineSpacing(vprinter::kLineSpacingDots);
    print(*renderer, {u"ab", u"ab", u"  ", u"  "});
    // Only blank lines printed before: no dot, so no receipt.
    print(*renderer, {u"  ", u"  "});
    auto fresh = MakeRenderer();
    print(*fresh, {u"ab", u"ab", u"  ", u"  "});

    EXPECT_TRUE(Picture(2) == Picture(3));
    EXPECT_EQ(Transcript(2), Transcript(3));
    EXPECT_FALSE(Exists(4));
}

}  // namespace
