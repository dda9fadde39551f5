// The picture door without the window layer: the bitmap reader, the size checks before
// decoding and the completeness of the formats another library decodes.
#include "imaging/core/BmpDecoder.h"
#include "imaging/core/PictureDecoding.h"
#include "imaging/core/PictureHeaders.h"
#include "tests/imaging/BmpFixtures.h"
#include "tests/imaging/PictureTestData.h"
#include "tests/imaging/PngFixtures.h"
#include "tests/support/TempFolder.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Colours of the fixtures, in the files' 0xRRGGBB.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kWhite = 0xFFFFFF;

// Pixels of a decoded picture as 0xRRGGBB, row after row from the top.
std::vector<uint32_t> Pixels(const DecodedPicture &picture) {
    // One number per pixel lets a whole picture be compared with a plain list. Red is on top here,
    // while the dark rule's number has blue on top.
    std::vector<uint32_t> pixels;
    for (const Rgb &c : picture.pixels) {
        pixels.push_back(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
    }
    return pixels;
}

std::string Le16(uint16_t value) {
    // Low byte first, as bitmap and GIF files store their numbers: 0x7C00 becomes 00 7C.
    return {char(value & 0xFF), char(value >> 8)};
}
std::string Le32(uint32_t value) {
    return Le16(uint16_t(value)) + Le16(uint16_t(value >> 16));
}

// A 3 x 2 picture in every pixel kind: red green blue on top, white red green below.
const std::vector<uint32_t> kThreeByTwo = {kRed, kGreen, kBlue, kWhite, kRed, kGreen};

struct ValidCase {
    const char *name;
    std::function<std::string()> file;
    // A case that leaves out the last two members is a 3 x 2 picture; its pixels are listed from
    // the top row even where the file stores the bottom row first.
    std::vector<uint32_t> pixels;  // of a 3 x 2 picture unless given otherwise
    uint32_t width = 3;
    uint32_t height = 2;
};

void PrintTo(const ValidCase &c, std::ostream *out) {
    *out << c.name;
}

// The shared base of the bitmap cases: index 0 is red, 1 green, 2 blue and 3 white. The caller
// gives the rows as the file stores them, padding included. Cases that store colours directly
// start from here too and clear the palette.
BmpFields Indexed(uint16_t bits, std::string rows) {
    BmpFields bmp;
    bmp.width = 3;
    bmp.height = 2;
    bmp.bits = bits;
    bmp.palette = {kRed, kGreen, kBlue, kWhite};
    bmp.pixels = std::move(rows);
    return bmp;
}

class ValidBitmap : public ::testing::TestWithParam<ValidCase> {};

TEST_P(ValidBitmap, DecodesEveryPixel) {
    const std::string file = GetParam().file();
    // The size read from the header must already be the final one, with a positive height even for
    // a file stored from the top, because the limits are applied to it before decoding.
    ASSERT_EQ(BmpHeaderSize(file), (PictureSize{GetParam().width, GetParam().height}));
    const auto picture = DecodeBmp(file);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, GetParam().width);
    EXPECT_EQ(picture->height, GetParam().height);
    EXPECT_EQ(Pixels(*picture), GetParam().pixels);
}

// The literals contain zero bytes, so each is given its length; without it the string would end at
// the first zero. In EightBits the bytes 3 0 1 and a pad byte are the lower row, white red green.
// FourBits packs the same indices two to a byte, 30 10, with the first pixel in the high half.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ValidBitmap,
    ::testing::Values(
        // Rows bottom first, each padded to four bytes.
        ValidCase{"EightBits",
                  [] { return BmpFile(Indexed(8, std::string("\3\0\1\0\0\1\2\0", 8))); },
                  kThreeByTwo},
        ValidCase{"FourBits",
                  [] { return BmpFile(Indexed(4, std::string("\x30\x10\0\0\x01\x20\0\0", 8))); },
                  kThreeByTwo},
        ValidCase{"OneBit",
                  [] {
                      // The highest bit is the leftmost pixel. A0 starts with 1 0 1, white blue
                      // white for the lower row, and 40 starts with 0 1 0, blue white blue for the
                      // upper one. The rest of each four bytes is padding.
                      BmpFields bmp = Indexed(1, std::string("\xA0\0\0\0\x40\0\0\0", 8));
                      bmp.palette = {kBlue, kWhite};
                      return BmpFile(bmp);
                  },
                  {kBlue, kWhite, kBlue, kWhite, kBlue, kWhite}},
        ValidCase{"TwentyFourBits",
                  [] {
                      BmpFields bmp = Indexed(24, "");
                      bmp.palette.clear();
                      // Each pixel is stored blue, green, red, so 00 00 FF is red. Three pixels
                      // take 9 bytes and three zeros pad the row to 12.
                      bmp.pixels = std::string("\xFF\xFF\xFF\0\0\xFF\0\xFF\0", 9) + '\0' +
                                   std::string(2, '\0') +
                                   std::string("\0\0\xFF\0\xFF\0\xFF\0\0", 9) +
                                   std::string(3, '\0');
                      return BmpFile(bmp);
                  },
                  kThreeByTwo},
        ValidCase{"ThirtyTwoBits",
                  [] {
                      BmpFields bmp = Indexed(32, "");
                      bmp.palette.clear();
                      for (uint32_t c : {kWhite, kRed, kGreen, kRed, kGreen, kBlue}) {
                          // Written low byte first, 0xRRGGBB becomes blue, green, red and a zero
                          // byte. Rows of four-byte pixels need no padding.
                          bmp.pixels += Le32(c);
                      }
                      return BmpFile(bmp);
                  },
                  kThreeByTwo},
        ValidCase{"SixteenBitsFiveFiveFive",
                  [] {
                      BmpFields bmp = Indexed(16, "");
                      bmp.palette.clear();
                      // Five bits a colour, red highest: 0x7C00 is full red, 0x03E0 green, 0x001F
                      // blue. The full value 31 must come out as 255. The fourth zero number in
                      // each row pads its 6 bytes to 8.
                      bmp.pixels = Le16(0x7FFF) + Le16(0x7C00) + Le16(0x03E0) + Le16(0) +
                                   Le16(0x7C00) + Le16(0x03E0) + Le16(0x001F) + Le16(0);
                      return BmpFile(bmp);
                  },
                  kThreeByTwo},
        ValidCase{"SixteenBitFieldsFiveSixFive",
                  [] {
                      BmpFields bmp = Indexed(16, "");
                      bmp.palette.clear();
                      bmp.compression = 3;
                      // Green has six bits here, so its full value is 63 where red and blue have
                      // 31, and all must still reach 255. Reading these pixels as five bits each
                      // would shift red and green.
                      bmp.masks = {0xF800, 0x07E0, 0x001F};
                      bmp.pixels = Le16(0xFFFF) + Le16(0xF800) + Le16(0x07E0) + Le16(0) +
                                   Le16(0xF800) + Le16(0x07E0) + Le16(0x001F) + Le16(0);
                      return BmpFile(bmp);
                  },
                  kThreeByTwo},
        ValidCase{"BitFieldsInAVersionFiveHeader",
                  [] {
                      BmpFields bmp = Indexed(32, "");
                      bmp.palette.clear();
                      bmp.infoSize = 124;
                      bmp.compression = 3;
                      // The masks reverse the usual order, so a decoder that ignored them would
                      // swap colours. Red 0xFF0000 is written as 0x0000FF00, and the lowest byte
                      // belongs to no mask.
                      bmp.masks = {0x0000FF00, 0x00FF0000, 0xFF000000};  // B G R from the top
                      for (uint32_t c : {kWhite, kRed, kGreen, kRed, kGreen, kBlue}) {
                          bmp.pixels += Le32((c & 0xFF) << 24 | ((c >> 8) & 0xFF) << 16 |
                                             ((c >> 16) & 0xFF) << 8);
                      }
                      return BmpFile(bmp);
                  },
                  kThreeByTwo},
        ValidCase{"TopDownRows",
                  [] {
                      BmpFields bmp = Indexed(8, std::string("\0\1\2\0\3\0\1\0", 8));
                      // A negative height means that the rows start at the top, so the upper row
                      // comes first in the data. The decoded height is still 2.
                      bmp.height = -2;
                      return BmpFile(bmp);
                  },
                  kThreeByTwo},
        ValidCase{"CoreHeaderWithThreeBytePalette",
                  [] {
                      BmpFields bmp = Indexed(8, std::string("\3\0\1\0\0\1\2\0", 8));
                      // The 12 byte header goes with palette entries of three bytes instead of
                      // four. The pixel rows are those of EightBits, so a wrong entry size would
                      // show up as wrong colours.
                      bmp.infoSize = 12;
                      return BmpFile(bmp);
                  },
                  kThreeByTwo},
        ValidCase{"LastRowWithoutItsPadding",
                  [] { return BmpFile(Indexed(8, std::string("\3\0\1\0\0\1\2", 7))); },
                  kThreeByTwo},
        ValidCase{"RunLengthEightBits",
                  [] {
                      BmpFields bmp = Indexed(8, "");
                      bmp.compression = 1;
                      // bottom row: white, red, green as runs of one; top row: three
                      // literal pixels and a pad byte; then end of line, end of picture
                      bmp.pixels = std::string("\1\3\1\0\1\1\0\0\0\3\0\1\2\0\0\0\0\1", 18);
                      return BmpFile(bmp);
                  },
                  kThreeByTwo},
        ValidCase{"RunLengthFourBits",
                  [] {
                      BmpFields bmp = Indexed(4, "");
                      bmp.compression = 2;
                      // bottom row: white, red, green as a literal run; top: red green red
                      // blue... as an alternating run of 3
                      bmp.pixels = std::string("\0\3\x30\x10\0\0\3\x01\0\0\0\1", 12);
                      return BmpFile(bmp);
                  },
                  {kRed, kGreen, kRed, kWhite, kRed, kGreen}},
        ValidCase{"UsedColoursSmallerThanTheFullPalette",
                  [] {
                      BmpFields bmp = Indexed(8, std::string("\1\0\1\0\0\1\0\0", 8));
                      bmp.palette = {kRed, kGreen};
                      // The file has just two palette entries, so a reader that assumed 256 for
                      // eight bits would look for the pixels too far on or run past the end.
                      bmp.usedColours = 2;
                      return BmpFile(bmp);
                  },
                  {kRed, kGreen, kRed, kGreen, kRed, kGreen}}),
    [](const auto &info) { return std::string(info.param.name); });

struct DamagedCase {
    const char *name;
    std::function<std::string()> file;
};

void PrintTo(const DamagedCase &c, std::ostream *out) {
    *out << c.name;
}

class DamagedBitmap : public ::testing::TestWithParam<DamagedCase> {};

// Never a picture with pixels that no byte of the file gave.
TEST_P(DamagedBitmap, IsRefused) {
    const std::string file = GetParam().file();
    EXPECT_FALSE(DecodeBmp(file));
    // The same file also goes through the general entry, with no outside reader: a decoder's
    // refusal must come out as Damaged and carry no pixels.
    const DecodeResult result = DecodePictureBytes(file, AcceptedPictures::AnyFormat, {});
    EXPECT_EQ(result.problem, PictureProblem::Damaged);
    EXPECT_TRUE(result.picture.pixels.empty());
}

// An 8 bit picture of 3 x 2 as count and index pairs, where a zero count starts a command. A
// complete stream fills both rows with three pixels each, then ends with 0 1. The damaged streams
// end after one row, break off a row at two pixels, jump with 0 2, or run six pixels into a row of
// three.
BmpFields RunLength(std::string stream) {
    BmpFields bmp = Indexed(8, std::move(stream));
    bmp.compression = 1;
    return bmp;
}

// Each file departs from a good one in one respect. RowsCutShort has 6 bytes where 7 are the
// least, 4 for the lower row and 3 for the upper without its padding. IndexPastThePalette uses
// index 4 when the four entries end at 3. The cut streams stop after a count without its index, or
// inside a literal run that promised three bytes.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedBitmap,
    ::testing::Values(
        DamagedCase{"RowsCutShort", [] { return BmpFile(Indexed(8, std::string(6, '\0'))); }},
        DamagedCase{"IndexPastThePalette",
                    [] { return BmpFile(Indexed(8, std::string("\0\0\4\0\0\0\0\0", 8))); }},
        DamagedCase{"PalettePastTheEnd",
                    [] {
                        std::string file = BmpFile(Indexed(8, std::string(8, '\0')));
                        // Offset 46 is the count of used colours. 200 entries of four bytes would
                        // reach byte 854, while the file is cut to at most 78 bytes.
                        PutLittleEndian(file, 46, 200, 4);  // 200 colours, 4 there
                        return file.substr(0, 54 + 16 + 8);
                    }},
        DamagedCase{"PixelOffsetPastTheEnd",
                    [] {
                        BmpFields bmp = Indexed(8, std::string(8, '\0'));
                        // The file is cut to at most 100 bytes, so the pixel data would start well
                        // beyond its end.
                        bmp.pixelOffset = 4000;
                        std::string file = BmpFile(bmp);
                        return file.substr(0, 100);
                    }},
        DamagedCase{"ZeroWidth",
                    [] {
                        BmpFields bmp = Indexed(8, std::string(8, '\0'));
                        bmp.width = 0;
                        return BmpFile(bmp);
                    }},
        DamagedCase{"ZeroHeight",
                    [] {
                        BmpFields bmp = Indexed(8, std::string(8, '\0'));
                        bmp.height = 0;
                        return BmpFile(bmp);
                    }},
        DamagedCase{"MostNegativeHeight",
                    [] {
                        BmpFields bmp = Indexed(8, std::string(8, '\0'));
                        // The lowest 32 bit number has no positive counterpart, so turning it into
                        // a height by changing its sign would overflow. It must be refused before
                        // that.
                        bmp.height = std::numeric_limits<int32_t>::min();
                        return BmpFile(bmp);
                    }},
        DamagedCase{"UnknownHeaderSize",
                    [] {
                        BmpFields bmp = Indexed(8, std::string(8, '\0'));
                        // 44 is none of the header sizes that the decoder takes, though the pixels
                        // behind it would suffice.
                        bmp.infoSize = 44;
                        return BmpFile(bmp);
                    }},
        DamagedCase{"JpegInsideABitmap",
                    [] {
                        // The 24 bytes are enough for two padded rows of 12, so the compression
                        // value alone is the ground for refusal.
                        BmpFields bmp = Indexed(24, std::string(24, '\0'));
                        bmp.palette.clear();
                        bmp.compression = 4;
                        return BmpFile(bmp);
                    }},
        DamagedCase{"TwoBitsPerPixel", [] { return BmpFile(Indexed(2, std::string(8, '\0'))); }},
        DamagedCase{"RunLengthEndingEarly",
                    [] { return BmpFile(RunLength(std::string("\3\1\0\0\0\1", 6))); }},
        DamagedCase{"RunLengthEndOfLineBeforeTheRowEnds",
                    [] { return BmpFile(RunLength(std::string("\2\1\0\0\3\1\0\1", 8))); }},
        DamagedCase{"RunLengthJump",
                    [] { return BmpFile(RunLength(std::string("\3\1\0\0\0\2\1\0\3\1", 10))); }},
        DamagedCase{"RunLengthRunPastTheRow",
                    [] { return BmpFile(RunLength(std::string("\6\1\0\1", 4))); }},
        DamagedCase{"RunLengthCutInALiteralRun",
                    [] { return BmpFile(RunLength(std::string("\3\1\0\0\0\3\1", 7))); }},
        DamagedCase{"RunLengthStreamCutShort",
                    [] { return BmpFile(RunLength(std::string("\3\1\0\0\3", 5))); }},
        DamagedCase{"RunLengthFromTheTop",
                    [] {
                        // The stream is complete for two rows, so the refusal rests only on run
                        // lengths being combined with rows stored from the top.
                        BmpFields bmp = RunLength(std::string("\3\1\0\0\3\1\0\1", 8));
                        bmp.height = -2;
                        return BmpFile(bmp);
                    }},
        DamagedCase{"NotABitmapAtAll", [] { return std::string("BM not really"); }}),
    [](const auto &info) { return std::string(info.param.name); });

// The size is judged from the header before anything is decoded.
struct SizeCase {
    const char *name;
    PictureSize size;
    // The length of the file is judged together with the size, since a short file can only
    // describe so many pixels.
    uint64_t fileBytes;
    PictureProblem expected;
};

void PrintTo(const SizeCase &c, std::ostream *out) {
    *out << c.name;
}

class PictureSizeCheck : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PictureSizeCheck, RefusesFromTheHeader) {
    EXPECT_EQ(CheckPictureSize(GetParam().size, GetParam().fileBytes), GetParam().expected);
}

// 8192 * 8192 is exactly the limit of 67108864 pixels, and one row more is too large however long
// the file is. Above2To28 is 268451840 pixels. For 100 bytes the allowance lies between 1638000
// and 1639000 pixels, roughly 16384 for each byte.
INSTANTIATE_TEST_SUITE_P(
    Sizes, PictureSizeCheck,
    ::testing::Values(SizeCase{"AtTheMost", {8192, 8192}, 100000, PictureProblem::None},
                      SizeCase{"OneRowMore", {8192, 8193}, 100000000, PictureProblem::TooLarge},
                      SizeCase{"Above2To28", {16385, 16384}, 2162752, PictureProblem::TooLarge},
                      SizeCase{"ZeroWide", {0, 5}, 100, PictureProblem::Damaged},
                      SizeCase{
                          "MoreThanTheFileCanHold", {1639, 1000}, 100, PictureProblem::Damaged},
                      SizeCase{"AllTheFileCanHold", {1638, 1000}, 100, PictureProblem::None}),
    [](const auto &info) { return std::string(info.param.name); });

// Headers of a few dozen bytes that claim gigabytes: refused with their size, before a
// pixel is allocated.
TEST(PictureDoor, HugeHeadersAreRefusedWithTheirSize) {
    // 16384 * 16384 is 2^28 pixels, four times the limit. The pixels also far exceed what 84 bytes
    // could hold, so the expected TooLarge shows that the limit is judged before the file's
    // length.
    BmpFields square;
    square.width = 16384;
    square.height = 16384;
    square.bits = 1;
    square.palette = {0, kWhite};
    square.pixels = std::string(22, '\xAA');
    BmpFields tall = square;
    // 1280 * 196608 is 251658240 pixels, again over the limit, this time with no pixel byte in the
    // file at all.
    tall.width = 1280;
    tall.height = 196608;
    tall.pixels.clear();
    const struct {
        std::string file;
        PictureSize size;
    } cases[] = {{BmpFile(square), {16384, 16384}}, {BmpFile(tall), {1280, 196608}}};
    // 54 header bytes, two palette entries of four bytes and 22 pixel bytes make 84; without the
    // pixels it is 62.
    EXPECT_EQ(cases[0].file.size(), 84u);
    EXPECT_EQ(cases[1].file.size(), 62u);
    for (const auto &c : cases) {
        const DecodeResult result = DecodePictureBytes(c.file, AcceptedPictures::AnyFormat, {});
        EXPECT_EQ(result.problem, PictureProblem::TooLarge);
        EXPECT_EQ(result.size, c.size);
        EXPECT_TRUE(result.picture.pixels.empty());
    }
}

TEST(PictureDoor, SameFileGivesTheSamePicture) {
    const std::string file = OneBitBmp(Pattern(37, 11));
    const DecodeResult first = DecodePictureBytes(file, AcceptedPictures::AnyFormat, {});
    ASSERT_TRUE(first.ok());
    // The decoded file is compared with its source pattern by packed dots, while the second
    // decoding is compared with the first colour by colour.
    EXPECT_EQ(PackRowRaster(first.picture).data, PackRowRaster(Pattern(37, 11)).data);
    EXPECT_EQ(Pixels(DecodePictureBytes(file, AcceptedPictures::AnyFormat, {}).picture),
              Pixels(first.picture));
}

// A PNG signature and the chunks given.
std::string PngChunks(const std::vector<std::pair<std::string, std::string>> &chunks) {
    std::string png("\x89PNG\r\n\x1A\n", 8);
    for (const auto &[type, data] : chunks) {
        png += PngChunk(type, data);
    }
    return png;
}

// Other formats go to the reader handed in, once their header allowed it; its picture
// must have the header's size.
TEST(PictureDoor, OtherFormatsGoToTheReaderAndAreHeldToTheirHeader) {
    // The first eight data bytes are the width 3 and the height 2, each with its highest byte
    // first, unlike the numbers in a bitmap.
    std::string png = PngChunks({{"IHDR", std::string("\0\0\0\3\0\0\0\2\1\0\0\0\0", 13)},
                                 {"IDAT", std::string(20, '\0')},
                                 {"IEND", ""}});
    int decoded = 0;
    // The reader captures this picture by reference, so assigning to it further down changes what
    // the same reader hands back.
    DecodedPicture handed(3, 2);
    PictureReader reader{nullptr, [&](std::string_view) {
                             ++decoded;
                             return std::optional{handed};
                         }};
    EXPECT_EQ(PngHeaderSize(png), (PictureSize{3, 2}));
    EXPECT_TRUE(DecodePictureBytes(png, AcceptedPictures::AnyFormat, reader).ok());
    EXPECT_EQ(DecodePictureBytes(png, AcceptedPictures::BmpOnly, reader).problem,
              PictureProblem::NotBmp);
    // One row fewer than the header's two: the reader succeeds, but its picture is refused because
    // the sizes differ.
    handed = DecodedPicture(3, 1);
    EXPECT_EQ(DecodePictureBytes(png, AcceptedPictures::AnyFormat, reader).problem,
              PictureProblem::Damaged);
    // 16384 x 16384, big-endian.
    png[16] = 0;
    png[17] = 0;
    png[18] = 0x40;
    png[19] = 0;
    png[20] = 0;
    png[21] = 0;
    png[22] = 0x40;
    png[23] = 0;
    EXPECT_EQ(DecodePictureBytes(png, AcceptedPictures::AnyFormat, reader).problem,
              PictureProblem::TooLarge);
    // Only the good picture and the one of the wrong size reached the reader. The refusals as
    // NotBmp and as TooLarge came before it was called.
    EXPECT_EQ(decoded, 2);
}

// A PNG is whole when its chunks, each within the file, run on to the end chunk; one
// that claims more bytes than the file holds (here the bytes "ssss") never reaches the
// reader, which would first set aside as many bytes as it claims.
TEST(PictureHeaders, PngChunksToTheEnd) {
    const std::pair<std::string, std::string> header{"IHDR",
                                                     std::string("\0\0\0\3\0\0\0\2\1\3\0\0\0", 13)};
    const std::string whole = PngChunks({header, {"IDAT", "pixels"}, {"IEND", ""}});
    // After the sTER chunk the next length field reads "ssss", 0x73737373 or 1936946035 bytes.
    // That is a length PNG permits, so only comparing it with the bytes left in the file reveals
    // it.
    const std::string lying =
        PngChunks({header, {"sTER", "ssssss"}}) + "ssssPLTE" + std::string(20, '\0');
    // Bytes after the end chunk do no harm, but the end chunk itself must be there in full: two
    // bytes missing from its tail make the file incomplete. The length 80 00 00 00 is 2^31, one
    // more than a PNG chunk may have.
    const struct {
        const char *name;
        std::string file;
        bool complete;
    } cases[] = {
        {"whole", whole, true},
        {"bytes after the end chunk", whole + "trailing", true},
        {"without its end chunk", PngChunks({header, {"IDAT", "pixels"}}), false},
        {"end chunk cut short", whole.substr(0, whole.size() - 2), false},
        {"chunk longer than the file", lying, false},
        {"chunk longer than a PNG allows",
         PngChunks({header}) + std::string("\x80\0\0\0IDAT", 8) + whole.substr(8), false},
        {"signature alone", whole.substr(0, 8), false},
        {"shorter than a signature", "\x89PN", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PngIsComplete(c.file), c.complete) << c.name;
    }
    int decoded = 0;
    const PictureReader reader{nullptr, [&](std::string_view) {
                                   ++decoded;
                                   return std::optional{DecodedPicture(3, 2)};
                               }};
    EXPECT_EQ(DecodePictureBytes(lying, AcceptedPictures::AnyFormat, reader).problem,
              PictureProblem::Damaged);
    // Checked before the whole file is read in the next line, because that one does call the
    // reader and raises the count.
    EXPECT_EQ(decoded, 0);
    EXPECT_TRUE(DecodePictureBytes(whole, AcceptedPictures::AnyFormat, reader).ok());
}

// A JPEG: start, a frame header of 3 x 2, a scan with its data, the end marker.
std::string Jpeg(bool withEnd, const std::string &extra = "") {
    std::string jpeg("\xFF\xD8", 2);
    // Extra segments go between the start marker and the frame header, so the size search has to
    // step over them.
    jpeg += extra;
    // The segment length 0B counts itself but not the marker. After the precision byte 08 comes
    // the height 2, then the width 3, the reverse of the order in PNG.
    jpeg += std::string("\xFF\xC0\0\x0B\x08\0\2\0\3\1\1\x11\0", 13);
    jpeg += std::string("\xFF\xDA\0\x08\1\1\0\0\x3F\0", 10);
    // The scan data holds FF 00, a data byte FF with its stuffed zero, and FF D0, a restart
    // marker. Neither ends the scan, so the search must go on to the real end marker.
    jpeg += std::string("\x12\xFF\0\x34\xFF\xD0\x56", 7);
    if (withEnd) {
        jpeg += "\xFF\xD9";
    }
    return jpeg;
}

TEST(PictureHeaders, JpegSizeAndEnd) {
    EXPECT_EQ(JpegHeaderSize(Jpeg(true)), (PictureSize{3, 2}));
    EXPECT_TRUE(JpegIsComplete(Jpeg(true)));
    EXPECT_FALSE(JpegIsComplete(Jpeg(false)));
    // A thumbnail inside an application segment brings its own end marker.
    const std::string thumbnail = std::string("\xFF\xE1\0\x04", 4) + std::string("\xFF\xD9", 2);
    EXPECT_TRUE(JpegIsComplete(Jpeg(true, thumbnail)));
    // Searching the file for any FF D9 would call this one whole. The segment has to be skipped by
    // its length.
    EXPECT_FALSE(JpegIsComplete(Jpeg(false, thumbnail)));
    // The size comes from the frame header alone and is available even when the end is missing.
    EXPECT_EQ(JpegHeaderSize(Jpeg(false, thumbnail)), (PictureSize{3, 2}));
}

std::string Gif(bool whole) {
    // The flag byte 80 announces a colour table of two entries, so the six bytes that follow must
    // be skipped as colours.
    std::string gif = "GIF89a" + Le16(3) + Le16(2) + std::string("\x80\0\0", 3);
    gif += std::string(6, '\0');                      // two colours
    gif += std::string("\x21\xF9\x04\0\0\0\0\0", 8);  // graphic control extension
    // The image descriptor gives the position 0, 0 and the size 3 x 2. Its closing zero byte means
    // that no colour table of its own follows.
    gif += "\x2C" + Le16(0) + Le16(0) + Le16(3) + Le16(2) + std::string(1, '\0');
    // The first 02 is the code size and the second the length of the sub-block, whose two data
    // bytes follow.
    gif += std::string("\x02\x02\x44\x01", 4);  // code size, one sub-block
    if (whole) {
        // The zero byte ends the list of sub-blocks and 3B ends the file. The length is given
        // because the string begins with a zero.
        gif += std::string("\0\x3B", 2);
    }
    return gif;
}

TEST(PictureHeaders, GifSizeAndEnd) {
    EXPECT_EQ(GifHeaderSize(Gif(true)), (PictureSize{3, 2}));
    EXPECT_TRUE(GifIsComplete(Gif(true)));
    // The cut file stops right after a complete sub-block, so it is found out only by the missing
    // end of the list and of the file.
    EXPECT_FALSE(GifIsComplete(Gif(false)));
    EXPECT_EQ(DecodePictureBytes(Gif(false), AcceptedPictures::AnyFormat, {}).problem,
              PictureProblem::Damaged);
}

class PictureFiles : public ::testing::Test {
  protected:
    TempFolder folder_;
};

// Only a regular file is read: a device never ends, a FIFO may never start.
TEST_F(PictureFiles, OnlyRegularFilesAreRead) {
    const std::string fifo = folder_.file("fifo.bmp");
    // Asserted because a FIFO that was not created would be reported as Missing and hide what this
    // case is for.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string picture = folder_.file("p.bmp");
    WriteBytes(picture, OneBitBmp(Pattern(9, 9)));
    const std::string empty = folder_.file("empty.bmp");
    WriteBytes(empty, "");
    // The FIFO has no writer, so opening it to read in the ordinary way would hang the test
    // instead of failing it. The folder exists but is not a regular file, which keeps it apart
    // from Missing. The empty file is read and then refused as Damaged, since it holds no picture.
    const struct {
        std::string path;
        PictureProblem problem;
    } cases[] = {{"/dev/zero", PictureProblem::NotAFile},
                 {fifo, PictureProblem::NotAFile},
                 {folder_.path(), PictureProblem::NotAFile},
                 {folder_.file("missing.bmp"), PictureProblem::Missing},
                 {empty, PictureProblem::Damaged},
                 {picture, PictureProblem::None}};
    for (const auto &c : cases) {
        EXPECT_EQ(DecodePictureFile(c.path, AcceptedPictures::AnyFormat, {}).problem, c.problem)
            << c.path;
    }
}

}  // namespace
