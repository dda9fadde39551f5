#pragma once

#include "imaging/core/PictureDecoding.h"

#include <QImage>

// Qt's image readers behind the picture door (QtPictureReader, declared with the door),
// for every format but BMP: any format Qt knows, told apart by content, never by the
// file's name; palette entries resolved to their colours, transparency ignored.

// The picture in its own colours, for the preview. Given the picture itself, the image
// shows its pixels where they are, without a copy.
QImage PictureImage(const DecodedPicture &picture);
QImage PictureImage(DecodedPicture &&picture);
