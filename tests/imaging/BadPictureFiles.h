#pragma once

#include "imaging/core/OneBitImage.h"
#include "tests/imaging/BmpFixtures.h"
#include "tests/imaging/PictureTestData.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The files a technician really has on a desk, all named *.bmp: what each picture window
// and the QR preview must refuse, and the valid ones they must print.
struct PictureFileCase {
    const char *name;
    std::function<std::string()> bytes;
    // The picture printed from it, when it is valid.
    std::optional<DecodedPicture> printed;
    // The English reason a refused file is given, before ", nothing was sent!".
    std::u16string reason;
};

inline const std::u16string kDamagedReason = u"The picture is damaged or incomplete";
inline std::u16string TooManyPixelsReason(const std::u16string &size) {
    return u"The picture is " + size +
           u" pixels, more than the 67108864 pixels (64 megapixels) a receipt picture may have";
}

inline std::string PngBytes(const DecodedPicture &picture) {
    QImage image(int(picture.width), int(picture.height), QImage::Format_RGB32);
    for (uint32_t y = 0; y < picture.height; ++y) {
        for (uint32_t x = 0; x < picture.width; ++x) {
            const Rgb &c = picture.At(x, y);
            image.setPixel(int(x), int(y), qRgb(c.r, c.g, c.b));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

inline DecodedPicture OneBlackPixel() {
    DecodedPicture picture(1, 1);
    picture.Set(0, 0, Rgb{0, 0, 0});
    return picture;
}

inline std::vector<PictureFileCase> PictureFileCases() {
    return {
        {"TruncatedBmp",
         [] {
             const std::string whole = OneBitBmp(Pattern(100, 50));
             return whole.substr(0, whole.size() - 400);
         },
         std::nullopt, kDamagedReason},
        {"HeaderLyingAboutItsSize",
         [] {
             std::string file = OneBitBmp(Pattern(100, 50));
             PutLittleEndian(file, 22, 100, 4);  // twice the rows the file holds
             return file;
         },
         std::nullopt, kDamagedReason},
        {"OneByOne", [] { return OneBitBmp(OneBlackPixel()); }, OneBlackPixel(), u""},
        {"EmptyFile", [] { return std::string(); }, std::nullopt, kDamagedReason},
        {"PngNamedBmp", [] { return PngBytes(Pattern(400, 20)); }, Pattern(400, 20), u""},
        {"Wide20000", [] { return OneBitBmp(Pattern(20000, 2)); }, Pattern(20000, 2), u""},
        {"Valid16385By16384", [] { return WhiteRunLengthBmp(16385, 16384); }, std::nullopt,
         TooManyPixelsReason(u"16385 × 16384")},
        // 84 bytes: the headers, a two-colour palette and 22 bytes of the 32 MB it claims.
        {"HeaderOf16384Squared",
         [] {
             BmpFields bmp;
             bmp.width = 16384;
             bmp.height = 16384;
             bmp.bits = 1;
             bmp.palette = {0x000000, 0xFFFFFF};
             bmp.pixels = std::string(22, '\xAA');
             return BmpFile(bmp);
         },
         std::nullopt, TooManyPixelsReason(u"16384 × 16384")},
    };
}
