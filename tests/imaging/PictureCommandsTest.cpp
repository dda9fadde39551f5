/*
 * Checks the exact bytes of the printer commands built from packed pictures, and the download of
 * several logos that strings such blocks together. Single commands are compared with hex text: a
 * header worked out by hand, then the picture's own packed data. Builders whose count fields could
 * overflow return an empty result, which the tests look for with sizes one past the limit. The
 * multiple download runs against a fake decoder, sender and wait, which record what went out and
 * how the global status text ended.
 */
#include "imaging/core/PictureCommands.h"

#include "imaging/core/PictureTexts.h"
#include "link/StatusText.h"
#include "tests/imaging/PictureTestData.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

// from + count must not pass the end of the block, since nothing checks it here. The tests that
// cut up a block compare its size first.
Block Slice(const Block &block, size_t from, size_t count) {
    return Block(block.begin() + long(from), block.begin() + long(from + count));
}

TEST(AppendLowHigh, RefusesAValueThatDoesNotFit) {
    Block block;
    EXPECT_TRUE(AppendLowHigh(block, 0xFFFF));
    EXPECT_FALSE(AppendLowHigh(block, 0x10000));
    EXPECT_TRUE(AppendLowHigh(block, 0x01020304, 4));
    // A refused value leaves the block as it was: nothing of 0x10000 appears between the two
    // accepted ones. The width is two bytes unless given, and the lowest byte goes first.
    EXPECT_EQ(block, Hex("FF FF 04 03 02 01"));
}

TEST(LogoDownloadBlock, HundredByFiftyIsColumnsOf104AndSevenBands) {
    OneBitImage image = PackColumnBands(Pattern(100, 50));
    auto block = LogoDownloadBlock(image);
    ASSERT_TRUE(block);
    // 100 dots round up to 104 columns, sent as 13 groups of eight (0D 00), and 50 rows to 7
    // bands. That makes 7 header bytes, 104 * 7 = 728 data bytes and 3 closing zeros.
    ASSERT_EQ(block->size(), 738u);
    EXPECT_EQ(Slice(*block, 0, 7), Hex("1C 71 01 0D 00 07 00"));
    EXPECT_EQ(Slice(*block, 7, 728), image.data);
    EXPECT_EQ(Slice(*block, 735, 3), Hex("00 00 00"));
}

TEST(LogoDownloadBlock, EightByEight) {
    DecodedPicture picture(8, 8);
    picture.Set(0, 0, Rgb{0, 0, 0});
    picture.Set(7, 7, Rgb{0, 0, 0});
    auto block = LogoDownloadBlock(PackColumnBands(picture));
    ASSERT_TRUE(block);
    // The dot at the top left is the highest bit of the first column (80), the one at the bottom
    // right the lowest bit of the last (01). Both counts are 1, and the three closing zeros
    // follow.
    EXPECT_EQ(*block, Hex("1C 71 01 01 00 01 00 80 00 00 00 00 00 00 01 00 00 00"));
}

TEST(LogoDownloadBlock, UndecodablePictureIsTenBytes) {
    // An empty picture still gives a block: seven header bytes with both counts zero, no data, and
    // the three closing zeros.
    auto block = LogoDownloadBlock(PackColumnBands(DecodedPicture()));
    ASSERT_TRUE(block);
    EXPECT_EQ(*block, Hex("1C 71 01 00 00 00 00 00 00 00"));
}

// 65536 groups of 8 columns do not fit xL xH; the printer would read 0.
TEST(LogoDownloadBlock, RefusesAPictureWiderThanItsCountField) {
    // The image is filled in by hand, without data. Height 0 means none is needed, so the width
    // alone decides the answer.
    OneBitImage tooWide;
    tooWide.layout = Layout::ColumnBands;
    tooWide.width = 65536 * 8;
    tooWide.height = 0;
    EXPECT_FALSE(LogoDownloadBlock(tooWide));
    EXPECT_FALSE(MultiLogoImageBlock(tooWide));
    // 65535 groups are FF FF, the most that two bytes can hold.
    tooWide.width = 65535 * 8;
    EXPECT_TRUE(LogoDownloadBlock(tooWide));
}

struct FixedBlockCase {
    std::string name;
    Block block;
    std::string expected;
};

class FixedBlockTest : public ::testing::TestWithParam<FixedBlockCase> {};

TEST_P(FixedBlockTest, IsExactlyTheseBytes) {
    EXPECT_EQ(GetParam().block, Hex(GetParam().expected));
}

// The last bytes carry the size mode. The logo print uses one byte, 30 for normal and 33 for both
// doubled; the other print uses two factors, width then height, so DoubleWidth ends in 02 01 and
// DoubleHeight in 01 02. LogoErase is the download of an 8 x 8 picture with eight blank columns,
// without the three closing zeros. Key code 300 is 0x12C and goes out as 2C.
INSTANTIATE_TEST_SUITE_P(
    Blocks, FixedBlockTest,
    ::testing::Values(
        FixedBlockCase{"LogoPrintNormal", LogoPrintBlock(SizeMode::Normal),
                       "1B 40 1B 61 01 1D 54 1C 70 01 30 1B 40 00"},
        FixedBlockCase{"LogoPrintDoubleBoth", LogoPrintBlock(SizeMode::DoubleBoth),
                       "1B 40 1B 61 01 1D 54 1C 70 01 33 1B 40 00"},
        FixedBlockCase{"Feed", FeedAfterPrintBlock(), "0A 0A 0A 0A 0A 0A 00"},
        FixedBlockCase{"Cut", CutAfterPrintBlock(), "1D 56 01 00 0A 0A 00"},
        FixedBlockCase{"LogoErase", LogoEraseBlock(),
                       "1C 71 01 01 00 01 00 00 00 00 00 00 00 00 00"},
        FixedBlockCase{"NvPrintNormal", NvGraphicsPrintBlock(48, 48, SizeMode::Normal),
                       "1B 40 1B 61 01 1D 54 1D 28 4C 06 00 30 45 30 30 01 01"},
        FixedBlockCase{"NvPrintDoubleWidth", NvGraphicsPrintBlock(48, 48, SizeMode::DoubleWidth),
                       "1B 40 1B 61 01 1D 54 1D 28 4C 06 00 30 45 30 30 02 01"},
        FixedBlockCase{"NvPrintDoubleHeight", NvGraphicsPrintBlock(48, 48, SizeMode::DoubleHeight),
                       "1B 40 1B 61 01 1D 54 1D 28 4C 06 00 30 45 30 30 01 02"},
        FixedBlockCase{"NvPrintDoubleBoth", NvGraphicsPrintBlock(48, 48, SizeMode::DoubleBoth),
                       "1B 40 1B 61 01 1D 54 1D 28 4C 06 00 30 45 30 30 02 02"},
        FixedBlockCase{"NvDeleteOne", NvGraphicsDeleteBlock(48, 48), "1D 28 4C 04 00 30 42 30 30"},
        FixedBlockCase{"NvDeleteOneKeyLowByte", NvGraphicsDeleteBlock(32, 300),
                       "1D 28 4C 04 00 30 42 20 2C"},
        FixedBlockCase{"NvDeleteAll", NvGraphicsDeleteAllBlock(), "1D 28 4C 05 00 30 41 43 4C 52"},
        FixedBlockCase{"MultiHeader", MultiLogoHeader(2), "1C 71 02"}),
    [](const auto &info) { return info.param.name; });

TEST(NvGraphicsDownloadBlock, HundredByFiftyIs668Bytes) {
    OneBitImage image = PackRowRaster(Pattern(100, 50));
    auto block = NvGraphicsDownloadBlock(image, 48, 48);
    ASSERT_TRUE(block);
    // A row takes 13 bytes, so 50 rows are 650, after an 18 byte header. The length field counts
    // what follows itself: 668 - 7 = 661 = 0x295, sent as 95 02 00 00. Here the size is sent in
    // dots, 104 (68 00) by 50 (32 00), with the width rounded up but not the height.
    ASSERT_EQ(block->size(), 668u);
    EXPECT_EQ(Slice(*block, 0, 18), Hex("1D 38 4C 95 02 00 00 30 43 30 30 30 01 68 00 32 00 31"));
    EXPECT_EQ(Slice(*block, 18, 650), image.data);
}

TEST(NvGraphicsDownloadBlock, UndecodablePictureIs18Bytes) {
    auto block = NvGraphicsDownloadBlock(PackRowRaster(DecodedPicture()), 48, 48);
    ASSERT_TRUE(block);
    // Without picture data the length field is 0B, the 11 header bytes that follow it.
    EXPECT_EQ(*block, Hex("1D 38 4C 0B 00 00 00 30 43 30 30 30 01 00 00 00 00 31"));
}

TEST(NvGraphicsDownloadBlock, SendsTheLowByteOfEachKeyCode) {
    auto block = NvGraphicsDownloadBlock(PackRowRaster(DecodedPicture()), 126, 300);
    ASSERT_TRUE(block);
    // The key codes are bytes 10 and 11 of the header. 300 is 0x12C, so only 2C of it is sent.
    EXPECT_EQ((*block)[10], 0x7E);
    EXPECT_EQ((*block)[11], 0x2C);
}

TEST(NvGraphicsDownloadBlock, RefusesAPictureTallerThanItsCountField) {
    // Width 0 asks for no data, so the height alone is judged: 65536 rows are one more than two
    // bytes can hold.
    OneBitImage tooTall;
    tooTall.width = 0;
    tooTall.height = 65536;
    EXPECT_FALSE(NvGraphicsDownloadBlock(tooTall, 48, 48));
    EXPECT_FALSE(RasterPrintBlock(tooTall));
}

struct KeyCase {
    int kc1;
    bool accepted;
};
class KeyCodeTest : public ::testing::TestWithParam<KeyCase> {};
TEST_P(KeyCodeTest, AcceptsThePrintableRangeOnly) {
    EXPECT_EQ(IsKeyCodeAccepted(GetParam().kc1), GetParam().accepted);
}
// The whole number must be judged, not its low byte: 304 is 0x130, and its low byte 0x30 would
// pass as key code 48.
INSTANTIATE_TEST_SUITE_P(Limits, KeyCodeTest,
                         ::testing::Values(KeyCase{31, false}, KeyCase{32, true},
                                           KeyCase{126, true}, KeyCase{127, false},
                                           KeyCase{-48, false}, KeyCase{304, false}));

struct RasterCase {
    std::string name;
    uint32_t width;
    uint32_t height;
    std::string header;
    size_t dataBytes;
};

class RasterBlockTest : public ::testing::TestWithParam<RasterCase> {};

TEST_P(RasterBlockTest, CarriesTheWholePictureAtItsOwnWidth) {
    const auto &c = GetParam();
    OneBitImage image = PackRowRaster(Pattern(c.width, c.height));
    auto block = RasterPrintBlock(image);
    ASSERT_TRUE(block);
    // The eight header bytes are followed by the packed rows alone, with nothing after them.
    ASSERT_EQ(block->size(), 8 + c.dataBytes);
    EXPECT_EQ(Slice(*block, 0, 8), Hex(c.header));
    EXPECT_EQ(Slice(*block, 8, c.dataBytes), image.data);
}

// The header gives bytes per row, then rows, each low byte first. 384 dots are 48 bytes (30), 400
// are 50 (32) and 385 need a 49th byte (31). 300 rows are 0x12C, sent as 2C 01, with 48 * 300 =
// 14400 data bytes.
INSTANTIATE_TEST_SUITE_P(
    Pictures, RasterBlockTest,
    ::testing::Values(RasterCase{"W384H100", 384, 100, "1D 76 30 00 30 00 64 00", 4800},
                      RasterCase{"W400H10", 400, 10, "1D 76 30 00 32 00 0A 00", 500},
                      RasterCase{"W385H1", 385, 1, "1D 76 30 00 31 00 01 00", 49},
                      RasterCase{"W384H300", 384, 300, "1D 76 30 00 30 00 2C 01", 14400}),
    [](const auto &info) { return info.param.name; });

TEST(RasterPrintBlock, LastByteOfA385DotRowCarriesOnlyTheDotAt384) {
    DecodedPicture picture(385, 2);
    for (auto &pixel : picture.pixels) {
        pixel = Rgb{0, 0, 0};
    }
    auto block = RasterPrintBlock(PackRowRaster(picture));
    ASSERT_TRUE(block);
    // Byte 47 is the last full one of the row and byte 48 holds dot 384 alone. The second row
    // starts 49 bytes on, so its spill byte is at 8 + 49 + 48.
    EXPECT_EQ((*block)[8 + 47], 0xFF);
    EXPECT_EQ((*block)[8 + 48], 0x80);
    EXPECT_EQ((*block)[8 + 49 + 48], 0x80);
}

struct WidthCase {
    uint32_t pictureWidth;
    int position;
    bool accepted;
};
class RasterWidthTest : public ::testing::TestWithParam<WidthCase> {};
TEST_P(RasterWidthTest, PictureMustBeAtLeastThePrintWidth) {
    const auto &c = GetParam();
    EXPECT_EQ(c.pictureWidth >= RasterPrintWidth(c.position), c.accepted);
}
// A picture exactly as wide as the print width is accepted, as 384 at position 0 shows, and one
// dot less is refused. At position 3 a width of 600 is too small and 640 is enough.
INSTANTIATE_TEST_SUITE_P(Widths, RasterWidthTest,
                         ::testing::Values(WidthCase{383, 0, false}, WidthCase{384, 0, true},
                                           WidthCase{400, 0, true}, WidthCase{511, 1, false},
                                           WidthCase{576, 2, true}, WidthCase{600, 3, false},
                                           WidthCase{640, 3, true}));

// The multiple logo download; the decoder hands out decode results by path, the sender
// records the blocks.
class MultiLogoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The language flag and the status text are global, so each test starts by resetting them;
        // otherwise a test that switched to Chinese would change the next one's texts.
        IsChinese = false;
        SetStatusText(u"");
    }

    std::u16string Add(const std::string &name, DecodedPicture picture) {
        DecodeResult result;
        result.problem = PictureProblem::None;
        // The size has to be read before the picture is moved away in the next line.
        result.size = {picture.width, picture.height};
        result.picture = std::move(picture);
        return Add(name, std::move(result));
    }
    std::u16string Add(const std::string &name, DecodeResult result) {
        // The name is widened byte by byte, which is right for plain ASCII names only. The
        // returned key is what a slot must contain to find this result.
        std::u16string key(name.begin(), name.end());
        results_[key] = std::move(result);
        return key;
    }

    MultiLogoIo Io() {
        // at() throws for a path that was never added, so a path passed on with its surrounding
        // spaces would fail the test. The functions hold a pointer to the fixture and must not
        // outlive it.
        return {[this](const std::u16string &path) { return results_.at(path); },
                [this](const Block &block) {
                    // The block is recorded before the outcome is decided, so sent_ also holds the
                    // block whose sending failed.
                    sent_.push_back(block);
                    SetStatusText(u"sent");
                    // The count is compared before it drops: with 1 left the first send succeeds
                    // and the second fails.
                    return sendsLeft_-- > 0;
                },
                [this](int milliseconds) { waits_.push_back(milliseconds); }};
    }

    std::map<std::u16string, DecodeResult> results_;
    std::vector<Block> sent_;
    std::vector<int> waits_;
    int sendsLeft_ = 100;
};

DecodedPicture Diagonal8() {
    DecodedPicture picture(8, 8);
    for (uint32_t i = 0; i < 8; ++i) {
        // Dot i, i is bit 7 - i of column i, so the packed columns read 80 40 20 10 08 04 02 01.
        picture.Set(i, i, Rgb{0, 0, 0});
    }
    return picture;
}

DecodeResult Refused(PictureProblem problem, PictureSize size = {}) {
    DecodeResult result;
    result.problem = problem;
    result.size = size;
    return result;
}

TEST_F(MultiLogoTest, SlotsOneAndThreeGoOutAsTwoImages) {
    std::array<std::u16string, kMultiLogoSlots> slots;
    slots[0] = Add("a.bmp", Diagonal8());
    // A slot of nothing but spaces counts as empty, so the announced count is two, not three.
    slots[1] = u"   ";
    slots[2] = u"  " + Add("c.bmp", Diagonal8()) + u" ";
    DownloadMultiLogo(slots, Io());
    ASSERT_EQ(sent_.size(), 3u);
    EXPECT_EQ(sent_[0], Hex("1C 71 02"));
    const Block image = Hex("01 00 01 00 80 40 20 10 08 04 02 01");
    EXPECT_EQ(sent_[1], image);
    EXPECT_EQ(sent_[2], image);
    // One wait of 200 milliseconds follows each image; there is none after the header.
    EXPECT_EQ(waits_, (std::vector<int>{200, 200}));
    EXPECT_EQ(StatusText(), u"download suceess");
}

TEST_F(MultiLogoTest, NoSlotSendsNothing) {
    DownloadMultiLogo({}, Io());
    EXPECT_TRUE(sent_.empty());
    EXPECT_EQ(StatusText(), u"please select a picture!");
    IsChinese = true;
    DownloadMultiLogo({}, Io());
    EXPECT_EQ(StatusText(), u"请选择要下载的图片!");
}

TEST_F(MultiLogoTest, HundredByFiftyBlock) {
    std::array<std::u16string, kMultiLogoSlots> slots;
    slots[5] = Add("big.bmp", Pattern(100, 50));
    DownloadMultiLogo(slots, Io());
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[0], Hex("1C 71 01"));
    // Each image goes out as its two counts and its data. The 1C 71 header is sent once
    // beforehand, and no closing zeros follow.
    EXPECT_EQ(sent_[1].size(), 4u + 728u);
    EXPECT_EQ(Slice(sent_[1], 0, 4), Hex("0D 00 07 00"));
}

// A count announced without all its images would make the printer take what follows
// for picture data, so a picture that cannot go stops the download before any byte.
struct SlotRefusal {
    const char *name;
    // A function, so that the picture is built when the test runs and not when the case list is
    // registered.
    std::function<DecodeResult()> second;
    std::u16string english;
    std::u16string chinese;
};

// GoogleTest finds this overload by the argument's type and prints the case by name.
void PrintTo(const SlotRefusal &c, std::ostream *out) {
    *out << c.name;
}

// MultiLogoTest is already a Test, so only the parameter interface is added. TestWithParam would
// bring in a second Test base.
class MultiLogoRefusal : public MultiLogoTest, public ::testing::WithParamInterface<SlotRefusal> {};

TEST_P(MultiLogoRefusal, SendsNothingAndSaysWhy) {
    std::array<std::u16string, kMultiLogoSlots> slots;
    // Good pictures stand on both sides of the refused one, so a download that sent as it decoded
    // would already have let the first one out.
    slots[0] = Add("a.bmp", Diagonal8());
    slots[1] = Add("b.bmp", GetParam().second());
    slots[2] = Add("c.bmp", Diagonal8());
    DownloadMultiLogo(slots, Io());
    EXPECT_TRUE(sent_.empty());
    EXPECT_EQ(StatusText(), GetParam().english);
    IsChinese = true;
    DownloadMultiLogo(slots, Io());
    EXPECT_EQ(StatusText(), GetParam().chinese);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, MultiLogoRefusal,
    ::testing::Values(
        SlotRefusal{"MissingFile", [] { return Refused(PictureProblem::Missing); },
                    u"file is not exist!", u"文件不存在"},
        SlotRefusal{"DamagedPicture", [] { return Refused(PictureProblem::Damaged); },
                    u"The picture is damaged or incomplete, nothing was sent!",
                    u"位图已损坏或不完整,未发送!"},
        SlotRefusal{"TooManyPixels",
                    [] {
                        return Refused(PictureProblem::TooLarge, {16385, 16384});
                    },
                    u"The picture is 16385 × 16384 pixels, more than the 67108864 pixels (64 "
                    u"megapixels) a receipt picture may have, nothing was sent!",
                    u"位图为 16385 × 16384 像素,超过收据图片上限 67108864 像素(64 "
                    u"百万像素),未发送!"},
        SlotRefusal{"NotAFile", [] { return Refused(PictureProblem::NotAFile); },
                    u"The chosen path is not a regular file, nothing was sent!",
                    u"所选的不是普通文件,未发送!"},
        // 65536 bands do not fit yL yH.
        SlotRefusal{"BeyondTheCountFields",
                    [] {
                        DecodeResult tall;
                        tall.problem = PictureProblem::None;
                        // A picture one dot wide has only 524288 pixels, well below the 67108864
                        // allowed, so the count field is the only ground for refusing it.
                        tall.picture = DecodedPicture(1, 65536 * 8);
                        tall.size = {1, 65536 * 8};
                        return tall;
                    },
                    u"Bitmap is too large for the command's size fields, nothing was sent!",
                    u"位图太大,超出指令的尺寸范围,未发送!"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MultiLogoTest, AFailedSendStopsAndKeepsTheSendersText) {
    std::array<std::u16string, kMultiLogoSlots> slots;
    slots[0] = Add("a.bmp", Diagonal8());
    slots[1] = Add("b.bmp", Diagonal8());
    sendsLeft_ = 1;  // the header goes, the first image fails
    DownloadMultiLogo(slots, Io());
    EXPECT_EQ(sent_.size(), 2u);
    // The failed image is followed by no wait, and no text of the download replaces the one the
    // sender left.
    EXPECT_TRUE(waits_.empty());
    EXPECT_EQ(StatusText(), u"sent");
}

}  // namespace
