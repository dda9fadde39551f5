/*
 * Chooses picture files, decodes them, and shows them with a line of their measurements. Loading a
 * preview runs from path to decoded picture to image, then into the box and the status edit.
 * Decoding for other uses takes any format the reader accepts, whereas the preview takes BMP only,
 * so a picture may be decodable and still have no preview.
 */
#include "imaging/PicturePreview.h"

#include "controls/FileDialog.h"
#include "controls/MessageBox.h"
#include "imaging/PictureWindowSupport.h"
#include "imaging/reader/QtPictureReader.h"
#include "imaging/core/PictureProblems.h"
#include "imaging/core/PictureTexts.h"
#include "link/ProgramFiles.h"
#include "link/StatusText.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>

namespace {
std::string LocalPath(const QString &path) {
    return QFile::encodeName(path).toStdString();
}

// A bitmap that is there but cannot be shown says why.
QString PreviewFailureText(const DecodeResult &decoded) {
    QString text = PickText(kLoadFailChinese, kLoadFailEnglish);
    // A missing file or one that is not a BMP gets the general text alone; for other problems the
    // reason follows on a second line.
    if (decoded.problem != PictureProblem::Missing && decoded.problem != PictureProblem::NotBmp) {
        text += QLatin1Char('\n') + QString::fromStdU16String(PictureProblemReason(decoded));
    }
    return text;
}
}  // namespace

DecodeResult DecodePicture(const QString &path) {
    return DecodePictureFile(LocalPath(path), AcceptedPictures::AnyFormat, QtPictureReader());
}

std::optional<QString> ChoosePictureFile(QWidget *parent, const QString &initialFolder) {
    const QString name =
        FileDialog::getOpenFileName(parent, PickText(u"打开文件", u"Open File"), initialFolder,
                                    QStringLiteral("Bmp Files(*.bmp);;All Files(*.*)"));
    if (name.isEmpty()) {
        return std::nullopt;
    }
    // Made absolute, so the path still leads to the file if the working directory changes.
    return QFileInfo(name).absoluteFilePath();
}

QString PictureSampleFolder() {
    return QString::fromStdString(ProgramDataPath("Logo_Sample"));
}

QString DefaultPicturePath() {
    static const char kDefaultPicture[] = "myTitle/bitmap11.bmp";
    // A relative name is looked up in the working directory, so a picture there wins over the one
    // in the program's data folder. The fallback is returned without a test; a missing file is
    // reported when it is loaded.
    if (QFileInfo::exists(QString::fromLatin1(kDefaultPicture))) {
        return QString::fromLatin1(kDefaultPicture);
    }
    return QString::fromStdString(ProgramDataPath(kDefaultPicture));
}

PicturePreviewBox::PicturePreviewBox(QWidget *parent) : QFrame(parent) {
    setFrameShape(QFrame::Box);
}

void PicturePreviewBox::setPicture(const QImage &picture) {
    picture_ = picture;
    update();
}

void PicturePreviewBox::clear() {
    picture_ = QImage();
    update();
}

void PicturePreviewBox::paintEvent(QPaintEvent *event) {
    // Without a picture the frame is drawn; with one, the picture is painted from the top left
    // corner and the frame is left out.
    if (picture_.isNull()) {
        QFrame::paintEvent(event);
        return;
    }
    QPainter painter(this);
    PaintPicturePreview(painter, picture_);
}

void PaintPicturePreview(QPainter &painter, const QImage &picture) {
    painter.drawImage(QPoint(0, 0), picture);
}

bool LoadPicturePreview(QWidget *window, PicturePreviewBox *box, QLineEdit *statusEdit,
                        const QString &path, bool withSizeNote) {
    // Emptied first, so that a failed load does not leave the previous picture standing beside the
    // message.
    box->clear();
    // The preview reads BMP files only, whatever the file's name says.
    DecodeResult decoded =
        DecodePictureFile(LocalPath(path), AcceptedPictures::BmpOnly, QtPictureReader());
    if (!decoded.ok()) {
        MessageBox::show(window, PreviewFailureText(decoded), QString(), QMessageBox::Ok,
                         QMessageBox::Information);
        return false;
    }
    const QImage picture = PictureImage(std::move(decoded.picture));
    const int w = picture.width();
    const int h = picture.height();
    // The picture is drawn unscaled, so the box takes its size in pixels and keeps its own
    // position.
    box->setGeometry(box->x(), box->y(), w, h);
    box->setPicture(picture);

    const qulonglong size = PreviewSizeFigure(uint32_t(w), uint32_t(h));
    // Each arg call binds to its own piece before the pieces are joined, so a path that contains
    // %1 stays as it is. A picture 384 by 100 adds Width：384 and Height：100 after its path.
    QString line = PickText(u"位图: ", u"BMP: ") + path +
                   PickText(u"   宽度：%1", u"  Width：%1").arg(w) +
                   PickText(u"   高度：%1", u"  Height：%1").arg(h);
    // The note only states the limit; the size is not compared with it here.
    if (withSizeNote) {
        line += PickText(u"   大小(bytes)：%1,最大不能超过32K(bytes)",
                         u"  Size(bytes)：%1,Max size is 32k bytes")
                    .arg(size);
    } else {
        line += PickText(u"   大小(bytes)：%1", u"  Size(bytes)：%1").arg(size);
    }
    SetStatusText(line.toStdU16String());
    statusEdit->setText(line);
    return true;
}
