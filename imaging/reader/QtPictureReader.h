#pragma once

#include "imaging/core/PictureDecoding.h"

#include <QImage>

#include <optional>
#include <string_view>

// Qt's image readers behind the picture door (QtPictureReader, declared with the door),
// for every format but BMP: any format Qt knows, told apart by content, never by the
// file's name; palette entries resolved to their colours, transparency ignored. A PNG
// file that the program's own PNG decoder takes (imaging/reader/PngDecoder.h) is decoded
// there instead, to the same pixels.

// Qt's readers alone: the picture Qt gives for the file, or nothing when Qt refuses it.
std::optional<DecodedPicture> DecodeWithQt(std::string_view bytes);

// The picture in its own colours, for the preview. Given the picture itself, the image
// shows its pixels where they are, without a copy.
QImage PictureImage(const DecodedPicture &picture);
QImage PictureImage(DecodedPicture &&picture);
