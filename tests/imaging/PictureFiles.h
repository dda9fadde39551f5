#pragma once

#include "imaging/core/OneBitImage.h"

#include <QDir>
#include <QImage>
#include <QString>

#include <string>

// Writes a picture file with the same pixels as the DecodedPicture given (the folders on
// its way are made); false when it could not be written.
inline bool WritePictureFile(const std::string &path, const DecodedPicture &picture,
                             const char *format = "BMP") {
    QImage image(int(picture.width), int(picture.height), QImage::Format_RGB32);
    for (uint32_t y = 0; y < picture.height; ++y) {
        for (uint32_t x = 0; x < picture.width; ++x) {
            const Rgb &c = picture.At(x, y);
            image.setPixel(int(x), int(y), qRgb(c.r, c.g, c.b));
        }
    }
    QDir().mkpath(QString::fromStdString(path.substr(0, path.rfind('/'))));
    return image.save(QString::fromStdString(path), format);
}
