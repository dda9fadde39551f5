/*
 * Drives the renderer with text, feeds and cuts, then checks the two files a receipt leaves: the
 * picture by its dots and the transcript by its characters. DarkBox locates the ink in a band of
 * rows, which is how the tests tell where a line was printed and whether a band stayed blank. The
 * later tests follow receipts as files: when one ends, which number it takes, how a long one is
 * split and what is reported when it cannot be written. Files are read after a call that ends the
 * receipt, be it Cut, EndOfJob, SetPrintWidth or the renderer's destruction.
 */
#include "tests/tools/virtual-printer/render/PaperFixture.h"

#include <QImage>

#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <fstream>

using vprinter::Align;
using vprinter::TextStyle;

namespace {

// Bounding box of the dark dots in a band of rows.
struct Box {
    // Stays -1 when the band has no dark dot, which the tests use as the sign of blank paper.
    int left = -1;
    int right = -1;
    int top = -1;
    int bottom = -1;
};

// Looks at rows y0 up to but not including y1; the box is in coordinates of the whole picture, not
// of the band.
Box DarkBox(const QImage &picture, int y0, int y1) {
    Box box;
    for (int y = y0; y < y1; ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (Dark(picture, x, y)) {
                box.left = box.left < 0 ? x : std::min(box.left, x);
                box.right = std::max(box.right, x);
                // Rows are visited from the top down, so the first dark one fixes the top and the
                // latest one is the bottom.
                box.top = box.top < 0 ? y : box.top;
                box.bottom = y;
            }
        }
    }
    return box;
}

// The interpreter's way with a text: CR is decoded like any byte, LF feeds a line.
void Send(vprinter::PrintSink &sink, std::u16string_view text, const TextStyle &style = {}) {
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n') {
            // The LF itself is left out but a CR before it is passed on: "a\r\nb" is sent as
            // "a\r", a line feed and "b".
            sink.PrintText(text.substr(start, i - start), style);
            sink.LineFeed();
            start = i + 1;
        }
    }
    // The rest after the last LF; for a text that ends in LF this is an empty PrintText.
    sink.PrintText(text.substr(start), style);
}

}  // namespace

TEST_F(PaperTest, WelcomeTextComesOutOfTheTranscriptWithItsAccents) {
    Send(*renderer,
         u"Quvra Informática, sua melhor opção em\r\n\r\nImpressoras Térmicas do mercado!\r\n\r\n"
         u"Visite nosso site e conheça a linha\r\n\r\ncompleta de produtos Quvra.\r\n");
    renderer->EndOfJob();

    // The CRs that were sent must not show up in the transcript.
    EXPECT_EQ(Transcript(1),
              "Quvra Informática, sua melhor opção em\n\nImpressoras Térmicas do mercado!\n\n"
              "Visite nosso site e conheça a linha\n\ncompleta de produtos Quvra.\n");
    const QImage picture = Picture(1);
    EXPECT_EQ(picture.width(), 576);
    // Seven line feeds of 30 dots; the empty lines stay white.
    ASSERT_EQ(picture.height(), 7 * vprinter::kLineSpacingDots);
    for (int line = 0; line < 7; ++line) {
        const Box box = DarkBox(picture, line * 30, line * 30 + 30);
        EXPECT_EQ(box.left >= 0, line % 2 == 0) << "line " << line;
    }
    // 38 characters of 12 dots from the left edge.
    const Box first = DarkBox(picture, 0, 30);
    EXPECT_LT(first.left, 12);
    // The last character's cell covers columns 444 to 455, and the ink must end inside it.
    EXPECT_GT(first.right, 37 * 12);
    EXPECT_LT(first.right, 38 * 12);
    // The character cell is 24 dots high and stands at the top of the 30-dot line; the 6 dots
    // below it are spacing.
    EXPECT_LT(first.bottom, 24);
}

TEST_F(PaperTest, LongLinesWrapAtThePaperEdge) {
    renderer->PrintText(std::u16string(49, u'X'), {});
    TextStyle fontB;
    fontB.fontB = true;
    // Wrapping goes by dots, not by a count of characters: the line already holds one X of 12
    // dots, 62 cells of 9 dots bring it to 570, and a 63rd would reach 579. The other three of the
    // 65 go to the next line.
    renderer->PrintText(std::u16string(65, u'y'), fontB);
    renderer->LineFeed();
    renderer->PrintText(u"漢字", {});
    renderer->PrintText(std::u16string(24, u'字'), {});
    renderer->Cut();

    const std::string x48(48, 'X');
    // 48 cells of font A fit 576 dots; after one of them 62 of font B (570 dots); 24
    // ideographs of two cells.
    std::string expected = x48 + "\nX" + std::string(62, 'y') + "\nyyy\n漢字";
    // Two ideographs are already on the line from the call before, so 22 of these 24 fit and the
    // last two wrap.
    for (int i = 0; i < 22; ++i) {
        expected += "字";
    }
    expected += "\n字字\n";
    EXPECT_EQ(Transcript(1), expected);
}

struct AlignCase {
    const char *name;
    Align align;
    // Column where the 240-dot line starts on 576-dot paper: (576 - 240) / 2 = 168 centred, 576 -
    // 240 = 336 at the right.
    int left;
};

void PrintTo(const AlignCase &c, std::ostream *os) {
    *os << c.name;
}

class AlignTest : public PaperTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(AlignTest, LinePlacedByItsAlignment) {
    TextStyle style;
    style.align = GetParam().align;
    // Full-width ideographs are 24 dots: ten of them make a 240-dot line.
    renderer->PrintText(std::u16string(10, u'田'), style);
    renderer->LineFeed();
    renderer->EndOfJob();
    const Box box = DarkBox(Picture(1), 0, 30);
    // The glyph does not fill its cell to the edge, so a few dots of white are allowed at each end
    // of the line.
    EXPECT_GE(box.left, GetParam().left);
    EXPECT_LT(box.left, GetParam().left + 4);
    EXPECT_LE(box.right, GetParam().left + 240);
    EXPECT_GT(box.right, GetParam().left + 240 - 5);
}

INSTANTIATE_TEST_SUITE_P(Paper, AlignTest,
                         ::testing::Values(AlignCase{"Left", Align::Left, 0},
                                           AlignCase{"Center", Align::Center, 168},
                                           AlignCase{"Right", Align::Right, 336}),
                         [](const auto &info) { return std::string(info.param.name); });

struct SizeCase {
    const char *name;
    bool fontB;
    int width;
    int height;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be shown as
// raw bytes.
void PrintTo(const SizeCase &c, std::ostream *os) {
    *os << c.name;
}

class SizeTest : public PaperTest, public ::testing::WithParamInterface<SizeCase> {};

// Enlarged characters are the normal ones with every dot repeated, standing on the
// line's base line.
TEST_P(SizeTest, EnlargedCharacterIsTheNormalOneScaled) {
    const SizeCase size = GetParam();
    TextStyle normal;
    normal.fontB = size.fontB;
    TextStyle large = normal;
    large.widthMultiplier = size.width;
    large.heightMultiplier = size.height;
    // The normal character takes the first cell and the large one starts right after it at x =
    // cellW, so one line holds both the pattern and its enlargement.
    renderer->PrintText(u"R", normal);
    renderer->PrintText(u"R", large);
    renderer->LineFeed();
    renderer->EndOfJob();

    const QImage picture = Picture(1);
    const int cellW = size.fontB ? vprinter::kFontBCellWidth : vprinter::kFontACellWidth;
    const int cellH = size.fontB ? vprinter::kFontBCellHeight : vprinter::kFontACellHeight;
    const int lineH = cellH * size.height;
    // A line is at least as high as the line spacing: 24-dot characters still take 30 dots, while
    // double height takes 48.
    ASSERT_EQ(picture.height(), std::max(lineH, vprinter::kLineSpacingDots));
    int dark = 0;
    for (int y = 0; y < cellH; ++y) {
        for (int x = 0; x < cellW; ++x) {
            // The normal character stands at the bottom of the higher line. For font A at 2 x 2
            // the line is 48 dots high, so its dot (5, 3) lies at y = 48 - 24 + 3 = 27, and the
            // large copy must repeat it in columns 22 and 23 of rows 6 and 7.
            const bool dot = Dark(picture, x, lineH - cellH + y);
            dark += dot ? 1 : 0;
            for (int sy = 0; sy < size.height; ++sy) {
                for (int sx = 0; sx < size.width; ++sx) {
                    ASSERT_EQ(Dark(picture, cellW + x * size.width + sx, y * size.height + sy), dot)
                        << "dot " << x << "," << y;
                }
            }
        }
    }
    // Without this, two blank cells would match and pass.
    EXPECT_GT(dark, 20);
    // Above the normal character nothing is printed.
    for (int y = 0; y < lineH - cellH; ++y) {
        for (int x = 0; x < cellW; ++x) {
            ASSERT_FALSE(Dark(picture, x, y));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paper, SizeTest,
                         ::testing::Values(SizeCase{"FontADoubleWidth", false, 2, 1},
                                           SizeCase{"FontADoubleHeight", false, 1, 2},
                                           SizeCase{"FontAQuadruple", false, 2, 2},
                                           SizeCase{"FontATimesEight", false, 8, 8},
                                           SizeCase{"FontBTriple", true, 3, 3}),
                         [](const auto &info) { return std::string(info.param.name); });

// The same letter is printed three times in cells 12 dots wide, so the plain one in columns 0 to
// 11 serves as the pattern for the emphasized one at 12 and the underlined one at 24.
TEST_F(PaperTest, EmphasisAndUnderlineDecorateTheCell) {
    TextStyle emphasized;
    emphasized.emphasized = true;
    TextStyle underlined;
    underlined.underline = true;
    renderer->PrintText(u"I", {});
    renderer->PrintText(u"I", emphasized);
    renderer->PrintText(u"I", underlined);
    renderer->LineFeed();
    renderer->EndOfJob();

    const QImage picture = Picture(1);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 12; ++x) {
            const bool plain = Dark(picture, x, y);
            const bool left = x > 0 && Dark(picture, x - 1, y);
            // Emphasis prints the character again one dot to the right: a dot is dark if it or its
            // left neighbour is dark in the plain cell. Column 0 has no neighbour within the cell.
            EXPECT_EQ(Dark(picture, 12 + x, y), plain || left) << x << "," << y;
            // Row 23 is left out because the underline covers it; it is checked on its own below.
            if (y < 23) {
                EXPECT_EQ(Dark(picture, 24 + x, y), plain) << x << "," << y;
            }
        }
    }
    // The underline runs through the full width of the cell, also where the letter has no ink.
    for (int x = 24; x < 36; ++x) {
        EXPECT_TRUE(Dark(picture, x, 23)) << x;
    }
}

TEST_F(PaperTest, FeedDotsPrintsTheLineAndFeeds) {
    renderer->FeedDots(100);
    renderer->PrintText(u"A", {});
    renderer->FeedDots(200);
    renderer->PrintText(u"B", {});
    renderer->FeedDots(10);  // less than the character: the character's height counts
    renderer->EndOfJob();
    const QImage picture = Picture(1);
    // A feed is counted from the top of the line it prints, not from its bottom: A stands at 100
    // to 123 and B starts at 300, not at 324.
    EXPECT_EQ(picture.height(), 100 + 200 + 24);
    EXPECT_EQ(DarkBox(picture, 0, 100).left, -1);
    EXPECT_GE(DarkBox(picture, 100, 124).left, 0);
    EXPECT_EQ(DarkBox(picture, 124, 300).left, -1);
    EXPECT_GE(DarkBox(picture, 300, 324).left, 0);
    EXPECT_EQ(Transcript(1), "A\nB\n");
}

TEST_F(PaperTest, HugeFeedStaysWithinThePageBound) {
    renderer->FeedDots(1'000'000'000);
    renderer->PrintText(u"x", {});
    renderer->Cut();
    // The feed filled a page of blank paper, which leaves no receipt.
    EXPECT_EQ(Picture(1).height(), vprinter::kLineSpacingDots);
    EXPECT_EQ(Transcript(1), "x\n");
    EXPECT_TRUE(reports.empty());
    // The bound holds however long the feed is; paper is not kept in memory for the full billion
    // dots.
    EXPECT_LE(renderer->PeakPageBytes(), renderer->PageBytesBound());
}

TEST_F(PaperTest, CutAndEndOfJobEachEndAReceipt) {
    renderer->PrintText(u"one", {});
    renderer->Cut();
    renderer->Cut();  // nothing printed since: no receipt
    renderer->FeedDots(50);
    renderer->LineFeed();
    renderer->EndOfJob();  // only paper feed: no receipt
    renderer->PrintText(u"two", {});
    renderer->LineFeed();
    renderer->EndOfJob();
    renderer->PrintText(u"three", {});
    // Has to come before the files are read, since destroying the renderer is what writes the
    // third receipt. Its line was not fed, yet it ends in a line break in the transcript like the
    // others.
    renderer.reset();  // the receipt in progress is not lost

    EXPECT_EQ(Transcript(1), "one\n");
    EXPECT_EQ(Transcript(2), "two\n");
    EXPECT_EQ(Transcript(3), "three\n");
    // The empty cut and the feeds took no number, so the three texts are receipts 1 to 3 without a
    // gap.
    EXPECT_FALSE(Exists(4));
}

TEST_F(PaperTest, NumberingGoesOnAfterReceiptsAlreadyInTheFolder) {
    std::ofstream(folder.file("receipt-007.png")) << "earlier run";
    std::ofstream(folder.file("receipt-012.txt")) << "earlier run";
    // Made anew once the files are in the folder, so that it meets them when it starts.
    renderer = MakeRenderer();
    renderer->PrintText(u"next", {});
    renderer->Cut();
    // The highest number counts, whether it belongs to a picture or a transcript: 12 gives 13, and
    // the free numbers below are not filled.
    EXPECT_EQ(Transcript(13), "next\n");
    // Counts what this renderer wrote, not the files in the folder.
    ASSERT_EQ(renderer->WrittenReceiptCount(), 1);
    EXPECT_EQ(renderer->LastWrittenReceipt(), PicturePath(13));
}

TEST_F(PaperTest, PrintWidthSetsThePaperOfTheNextReceipt) {
    renderer->PrintText(u"wide", {});
    renderer->SetPrintWidth(384);  // a new roll: what was printed ends on the old one
    renderer->PrintText(u"narrow", {});
    renderer->PrintText(std::u16string(32, u'x'), {});
    renderer->Cut();
    EXPECT_EQ(Picture(1).width(), 576);
    EXPECT_EQ(Picture(2).width(), 384);
    // 384 dots hold 32 cells of 12: "narrow" takes 6, so 26 of the 32 x's fit and 6 wrap.
    EXPECT_EQ(Transcript(2), "narrowxxxxxxxxxxxxxxxxxxxxxxxxxx\nxxxxxx\n");
}

TEST_F(PaperTest, LongReceiptIsSplitAtThePageBound) {
    constexpr int kBound = 3000;
    renderer = MakeRenderer(vprinter::kDefaultPaperDots, kBound);
    for (int line = 0; line < 250; ++line) {
        renderer->PrintText(u"line " + QString::number(line).toStdU16String(), {});
        renderer->LineFeed();
    }
    renderer->Cut();

    // 100 lines of 30 dots fill a page of 3000 dots.
    ASSERT_EQ(renderer->WrittenReceiptCount(), 3);
    EXPECT_EQ(renderer->LastWrittenReceipt(), PicturePath(3));
    EXPECT_EQ(Picture(1).height(), 3000);
    EXPECT_EQ(Picture(2).height(), 3000);
    EXPECT_EQ(Picture(3).height(), 1500);
    EXPECT_TRUE(Transcript(2).starts_with("line 100\nline 101\n"));
    EXPECT_TRUE(Transcript(3).ends_with("line 249\n"));
    // Said once, not at every page: an endless stream would fill standard error.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0],
              "receipt-001.png reached 3000 dots; the receipt goes on in the next pictures");
    // A finished page must not stay in memory: the peak holds for three pages as it does for one.
    EXPECT_LE(renderer->PeakPageBytes(), renderer->PageBytesBound());
}

TEST_F(PaperTest, MissingFontIsNamedInTheError) {
    vprinter::RendererOptions options;
    options.outDir = folder.path();
    options.cjkFontFiles = {folder.file("no-such-font.ttc")};
    std::string error;
    // Create gives no renderer and explains itself in the error text, which must name both the
    // file it looked for and the package that supplies the fonts.
    EXPECT_EQ(vprinter::ReceiptRenderer::Create(options, error), nullptr);
    EXPECT_NE(error.find(folder.file("no-such-font.ttc") + " (missing)"), std::string::npos)
        << error;
    EXPECT_NE(error.find("fonts-noto-cjk"), std::string::npos) << error;
}

TEST_F(PaperTest, UnwritableFolderLosesTheReceiptLoudly) {
    const std::string blocked = folder.file("blocked");
    vprinter::RendererOptions options;
    options.outDir = blocked;
    // Collects into the fixture's list, as this renderer is built here and not by MakeRenderer.
    options.report = [this](const std::string &message) { reports.push_back(message); };
    std::string error;
    auto paper = vprinter::ReceiptRenderer::Create(options, error);
    ASSERT_NE(paper, nullptr) << error;
    // The folder is replaced after Create has succeeded, so the failure comes when the receipt is
    // written. This remove takes away an empty folder at most and would throw on a full one. A
    // file in its place stops writing even for root, whom permissions would not.
    std::filesystem::remove(blocked);
    std::ofstream(blocked) << "a file where the folder was";
    paper->PrintText(u"text", {});
    paper->Cut();
    // A lost receipt is not counted and leaves no path behind; the report is the one sign of it.
    EXPECT_EQ(paper->WrittenReceiptCount(), 0);
    EXPECT_EQ(paper->LastWrittenReceipt(), "");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("receipt 1 lost: cannot write"), std::string::npos) << reports[0];
}
