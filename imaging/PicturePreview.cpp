#include "imaging/PicturePreview.h"

#include "controls/FileDialog.h"
#include "controls/MessageBox.h"
#include "imaging/PictureWindowSupport.h"
#include "imaging/core/PictureTexts.h"
#include "link/ProgramFiles.h"
#include "link/StatusText.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QPainter>

namespace {
// Long receipts are sent whole, so the readers' default limit of 256 MB for one decoded
// picture is raised rather than let such a picture decode as empty or fail its preview.
constexpr int kDecodeLimitMegabytes = 2048;

Rgb Channels(QRgb colour) {
    return Rgb{uint8_t(qRed(colour)), uint8_t(qGreen(colour)), uint8_t(qBlue(colour))};
}
}  // namespace

DecodedPicture DecodePicture(const QString &path) {
    QImageReader reader(path);
    reader.setAllocationLimit(kDecodeLimitMegabytes);
    QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    // Straight (not premultiplied) channels, so that a transparent pixel keeps its colour.
    if (image.format() != QImage::Format_ARGB32) {
        image = image.convertToFormat(QImage::Format_ARGB32);
    }
    DecodedPicture picture(uint32_t(image.width()), uint32_t(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            picture.Set(uint32_t(x), uint32_t(y), Channels(line[x]));
        }
    }
    return picture;
}

std::optional<QString> ChoosePictureFile(QWidget *parent, const QString &initialFolder) {
    const QString name =
        FileDialog::getOpenFileName(parent, PickText(u"打开文件", u"Open File"), initialFolder,
                                    QStringLiteral("Bmp Files(*.bmp);;All Files(*.*)"));
    if (name.isEmpty()) {
        return std::nullopt;
    }
    return QFileInfo(name).absoluteFilePath();
}

QString PictureSampleFolder() {
    return QString::fromStdString(ProgramDataPath("Logo_Sample"));
}

QString DefaultPicturePath() {
    static const char kDefaultPicture[] = "myTitle/bitmap11.bmp";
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
    box->clear();
    // The preview reads BMP files only, whatever the file's name or content says.
    QImageReader reader(path, "bmp");
    reader.setAutoDetectImageFormat(false);
    reader.setAllocationLimit(kDecodeLimitMegabytes);
    QImage picture = reader.read();
    if (picture.isNull()) {
        MessageBox::show(window, PickText(kLoadFailChinese, kLoadFailEnglish), QString(),
                         QMessageBox::Ok, QMessageBox::Information);
        return false;
    }
    const int w = picture.width();
    const int h = picture.height();
    box->setGeometry(box->x(), box->y(), w, h);
    box->setPicture(picture);

    const qulonglong size = PreviewSizeFigure(uint32_t(w), uint32_t(h));
    QString line = PickText(u"位图: ", u"BMP: ") + path +
                   PickText(u"   宽度：%1", u"  Width：%1").arg(w) +
                   PickText(u"   高度：%1", u"  Height：%1").arg(h);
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
