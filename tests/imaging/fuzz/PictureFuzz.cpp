// libFuzzer target: any file handed to the picture door, through the program's bitmap
// reader and Qt's readers, either is refused or gives a picture of its header's size
// within the bounds, decodes the same each time, and packs into both layouts of the size
// that size calls for. A PNG file that the program's own PNG decoder takes gives the
// picture Qt gives for it.
#include "imaging/reader/QtPictureReader.h"
#include "imaging/core/OneBitImage.h"
#include "imaging/core/PictureDecoding.h"
#include "imaging/reader/PngDecoder.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Qt reports every damaged file on standard error; thousands of runs would drown the log.
void Quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

void CheckPicture(const DecodeResult &result, size_t fileBytes) {
    if (!result.ok()) {
        Require(result.picture.pixels.empty());
        return;
    }
    const DecodedPicture &picture = result.picture;
    Require(picture.width == result.size.width && picture.height == result.size.height);
    Require(picture.width > 0 && picture.height > 0);
    Require(picture.pixels.size() == uint64_t(picture.width) * picture.height);
    Require(result.size.Pixels() <= kMaxPicturePixels);
    Require(result.size.Pixels() <= kMaxPixelsPerFileByte * fileBytes);
    const OneBitImage rows = PackRowRaster(picture);
    Require(rows.data.size() == rows.BytesPerRow() * rows.Rows());
    const OneBitImage bands = PackColumnBands(picture);
    Require(bands.data.size() == bands.Columns() * bands.Bands());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    qInstallMessageHandler(Quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const DecodeResult first =
        DecodePictureBytes(bytes, AcceptedPictures::AnyFormat, QtPictureReader());
    CheckPicture(first, size);
    // The same file gives the same picture: no pixel comes from memory the reader did not
    // write.
    const DecodeResult second =
        DecodePictureBytes(bytes, AcceptedPictures::AnyFormat, QtPictureReader());
    Require(second.problem == first.problem && second.size == first.size);
    Require(second.picture.width == first.picture.width &&
            second.picture.pixels.size() == first.picture.pixels.size());
    static_assert(std::has_unique_object_representations_v<Rgb>);
    Require(first.picture.pixels.empty() ||
            std::memcmp(first.picture.pixels.data(), second.picture.pixels.data(),
                        first.picture.pixels.size() * sizeof(Rgb)) == 0);
    const DecodeResult bitmap =
        DecodePictureBytes(bytes, AcceptedPictures::BmpOnly, QtPictureReader());
    CheckPicture(bitmap, size);
    Require(bitmap.problem == PictureProblem::NotBmp || bitmap.problem == first.problem);
    if (const std::optional<DecodedPicture> own = DecodeWellFormedPng(bytes)) {
        const std::optional<DecodedPicture> qt = DecodeWithQt(bytes);
        Require(qt && qt->width == own->width && qt->height == own->height &&
                std::memcmp(qt->pixels.data(), own->pixels.data(),
                            own->pixels.size() * sizeof(Rgb)) == 0);
    }
    return 0;
}
