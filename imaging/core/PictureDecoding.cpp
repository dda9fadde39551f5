/*
 * Decides whether a picture may be used and, if so, decodes it. Bytes pass through a fixed chain:
 * format, header size, size limits, completeness, decoding, and a comparison of the decoded size
 * with the header's; the first step that fails gives the refusal. Decoding a file reads it first
 * and then joins the same chain, except that a file over the size limit is judged by its opening
 * bytes alone and is refused in either case. No state is kept between calls.
 */
#include "imaging/core/PictureDecoding.h"

#include "imaging/core/BmpDecoder.h"
#include "imaging/core/PictureHeaders.h"
#include "platform/RegularFiles.h"

namespace {

// Enough of a file that is too large to be read for a look at its header.
constexpr size_t kHeaderLookBytes = size_t{64} * 1024;

std::optional<PictureSize> HeaderSize(std::string_view bytes, PictureFormat format,
                                      const PictureReader &reader) {
    switch (format) {
        case PictureFormat::Bmp:
            return BmpHeaderSize(bytes);
        case PictureFormat::Png:
            return PngHeaderSize(bytes);
        case PictureFormat::Jpeg:
            return JpegHeaderSize(bytes);
        case PictureFormat::Gif:
            return GifHeaderSize(bytes);
        case PictureFormat::Other:
            break;
    }
    // Reached only for Other. A reader without a headerSize function gives no size, which the
    // callers refuse as damaged.
    return reader.headerSize ? reader.headerSize(bytes) : std::nullopt;
}

bool HoldsWholePicture(std::string_view bytes, PictureFormat format) {
    switch (format) {
        case PictureFormat::Png:
            return PngIsComplete(bytes);
        case PictureFormat::Jpeg:
            return JpegIsComplete(bytes);
        case PictureFormat::Gif:
            return GifIsComplete(bytes);
        // Other lands here as well: for such a format it is the reader's decode that has to report
        // damage.
        default:  // the bitmap reader here checks this itself
            return true;
    }
}

// The picture stays empty. The size is left at its default when the refusal comes before a header
// was read.
DecodeResult Refused(PictureProblem problem, PictureSize size = {}) {
    DecodeResult result;
    result.problem = problem;
    result.size = size;
    return result;
}

}  // namespace

PictureProblem CheckPictureSize(PictureSize size, uint64_t fileBytes) {
    if (size.width == 0 || size.height == 0) {
        return PictureProblem::Damaged;
    }
    // Tested before the file's length, so a header that breaks both limits is reported as too
    // large rather than damaged.
    if (size.Pixels() > kMaxPicturePixels) {
        return PictureProblem::TooLarge;
    }
    // A file of 100 bytes may claim up to 1638400 pixels; a header of 2000 x 1000 in it is
    // refused.
    if (size.Pixels() > kMaxPixelsPerFileByte * fileBytes) {
        return PictureProblem::Damaged;
    }
    return PictureProblem::None;
}

DecodeResult DecodePictureBytes(std::string_view bytes, AcceptedPictures accepted,
                                const PictureReader &reader) {
    const PictureFormat format = IdentifyPictureFormat(bytes);
    // The format comes from the bytes, not from the file's name, so a PNG named as a bitmap is
    // refused here.
    if (accepted == AcceptedPictures::BmpOnly && format != PictureFormat::Bmp) {
        return Refused(PictureProblem::NotBmp);
    }
    const std::optional<PictureSize> size = HeaderSize(bytes, format, reader);
    if (!size) {
        return Refused(PictureProblem::Damaged);
    }
    if (const PictureProblem problem = CheckPictureSize(*size, bytes.size());
        problem != PictureProblem::None) {
        return Refused(problem, *size);
    }
    if (!HoldsWholePicture(bytes, format)) {
        return Refused(PictureProblem::Damaged, *size);
    }
    std::optional<DecodedPicture> picture;
    if (format == PictureFormat::Bmp) {
        picture = DecodeBmp(bytes);
    } else if (reader.decode) {
        picture = reader.decode(bytes);
    }
    // The empty case must be tested first, since the comparison reads through picture. It covers a
    // decoder that gave nothing and a reader without a decode function.
    if (!picture || PictureSize{picture->width, picture->height} != *size) {
        return Refused(PictureProblem::Damaged, *size);
    }
    DecodeResult result;
    result.problem = PictureProblem::None;
    result.size = *size;
    // Moving hands over the pixel buffer with its owner; copying would duplicate all the pixels.
    result.picture = std::move(*picture);
    return result;
}

DecodeResult DecodePictureFile(const std::string &path, AcceptedPictures accepted,
                               const PictureReader &reader) {
    const FileContents file = ReadRegularFile(path, kMaxPictureFileBytes, kHeaderLookBytes);
    switch (file.status) {
        case FileReadStatus::Read:
            return DecodePictureBytes(file.bytes, accepted, reader);
        case FileReadStatus::Missing:
            return Refused(PictureProblem::Missing);
        case FileReadStatus::NotRegular:
            return Refused(PictureProblem::NotAFile);
        case FileReadStatus::Failed:
            return Refused(PictureProblem::Unreadable);
        // The one status that goes on past the switch; file.bytes then serves only for a look at
        // the header.
        case FileReadStatus::TooLarge:
            break;
    }
    // Too large a file to read: its header says how large the picture claims to be.
    const PictureFormat format = IdentifyPictureFormat(file.bytes);
    if (accepted == AcceptedPictures::BmpOnly && format != PictureFormat::Bmp) {
        return Refused(PictureProblem::NotBmp);
    }
    const std::optional<PictureSize> size = HeaderSize(file.bytes, format, reader);
    // Nothing is decoded from here on, so the header only chooses the reason: an oversized file
    // claiming 800 x 600 is reported as damaged, with that size, and one without a readable header
    // as damaged with the default size.
    if (size && size->Pixels() > kMaxPicturePixels) {
        return Refused(PictureProblem::TooLarge, *size);
    }
    return Refused(PictureProblem::Damaged, size.value_or(PictureSize{}));
}
