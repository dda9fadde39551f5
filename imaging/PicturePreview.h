#pragma once

#include "imaging/core/PictureDecoding.h"

#include <QFrame>
#include <QImage>
#include <QString>

#include <optional>

class QLineEdit;
class QPainter;
class QWidget;

// The picture as the conversion reads it, through the picture door: bitmap files read by
// the program itself, any other format Qt's image readers know. A picture that cannot be
// used comes back with its problem and no pixels.
DecodeResult DecodePicture(const QString &path);

// The open-file dialog of the picture windows; nothing when the user cancels. Without an
// initial folder the dialog's own default applies.
std::optional<QString> ChoosePictureFile(QWidget *parent, const QString &initialFolder = QString());

// "Logo_Sample" among the program's files: beside the executable, or where an installed
// copy keeps its pictures (link/ProgramFiles.h).
QString PictureSampleFolder();

// The logo windows' default picture "myTitle/bitmap11.bmp": in the working folder when
// it is there, else the one among the program's files.
QString DefaultPicturePath();

// The preview box (static 1106): shows the loaded picture 1 : 1 from its top-left corner,
// in the picture's own colours.
class PicturePreviewBox : public QFrame {
    Q_OBJECT
  public:
    explicit PicturePreviewBox(QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    void clear();
    const QImage &picture() const { return picture_; }

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    QImage picture_;
};

// Draws the loaded preview into the preview box: 1 : 1 with its top-left pixel at the
// box's top-left corner, in the picture's own colours, not as dots.
void PaintPicturePreview(QPainter &painter, const QImage &picture);

// Loads the preview from a BMP file only, through the same door, resizes the box to the
// picture, composes the information line, stores it in StatusText and shows it in
// statusEdit. A file the preview cannot read shows "Load Bitmap Fail!" (with the reason
// for a bitmap that is damaged or too large) and leaves the box empty and the line as it
// was.
bool LoadPicturePreview(QWidget *window, PicturePreviewBox *box, QLineEdit *statusEdit,
                        const QString &path, bool withSizeNote);
