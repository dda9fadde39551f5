#pragma once

#include "imaging/core/OneBitImage.h"
#include "imaging/core/PictureSize.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The one door through which every picture is decoded for conversion and preview. The
// file is read only when it is a regular file; the picture's size is taken from its
// header and checked before a pixel is allocated; a picture that its reader reports as
// damaged or incomplete, or whose decoded size differs from its header, is refused. A
// picture that comes out has every pixel from the file.

// No picture format packs more pixels into a byte (deflate gives at most about 1032 : 1
// on one-bit rows); a header that claims more pixels per byte of file than this belongs
// to a damaged or incomplete file.
inline constexpr uint64_t kMaxPixelsPerFileByte = 16384;
// The largest picture file read; 64 megapixels of 32 bits are 256 MB.
inline constexpr uint64_t kMaxPictureFileBytes = uint64_t(512) << 20;

enum class PictureProblem {
    None,
    Missing,     // there is no such file
    NotAFile,    // a device, a FIFO or a folder
    Unreadable,  // the file could not be read
    NotBmp,      // a reader of bitmap files only was asked
    Damaged,     // damaged, incomplete, or no picture at all
    TooLarge,    // more than kMaxPicturePixels; size holds what the header claims
};

struct DecodeResult {
    PictureProblem problem = PictureProblem::Damaged;
    PictureSize size;        // as the header gives it, once read
    DecodedPicture picture;  // only when there is no problem

    bool ok() const { return problem == PictureProblem::None; }
};

// An image library for every format but BMP, which is read here.
struct PictureReader {
    // The size in the header of a format whose header is not read here; nothing when it
    // cannot be told.
    std::function<std::optional<PictureSize>(std::string_view bytes)> headerSize;
    // The whole picture; nothing when the library reports the file damaged.
    std::function<std::optional<DecodedPicture>(std::string_view bytes)> decode;
};

// Qt's image readers: the library the windows and korvex-cli hand the door, so that both
// accept and refuse the same files. Defined in imaging/reader/ (library
// korvex_imaging_reader: Qt's Gui module, no window code), which whoever calls it links.
const PictureReader &QtPictureReader();

enum class AcceptedPictures { AnyFormat, BmpOnly };

// Zero pixels or more than the file can hold is damage; more than kMaxPicturePixels is
// too large.
PictureProblem CheckPictureSize(PictureSize size, uint64_t fileBytes);

DecodeResult DecodePictureBytes(std::string_view bytes, AcceptedPictures accepted,
                                const PictureReader &reader);
DecodeResult DecodePictureFile(const std::string &path, AcceptedPictures accepted,
                               const PictureReader &reader);
