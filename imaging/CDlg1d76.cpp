#include "imaging/CDlg1d76.h"

#include "controls/KorvexDialog.h"
#include "controls/ListLines.h"
#include "imaging/PicturePreview.h"
#include "imaging/PictureWindowSupport.h"
#include "imaging/core/PictureTexts.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CDlg1d76::CDlg1d76(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("1D 76 print"));
    resize(640, 460);

    auto *open = WithId(new QPushButton(QString::fromUtf16(u"打开位图"), this), 1259);
    open->setGeometry(10, 10, 110, 30);
    auto *print = WithId(new QPushButton(QString::fromUtf16(u"打印位图"), this), 1261);
    print->setGeometry(130, 10, 110, 30);
    auto *widthLabel = WithId(new QLabel(QString::fromUtf16(u"打印宽度:"), this), 1262);
    widthLabel->setGeometry(260, 14, 70, 22);
    printWidths_ = WithId(new QComboBox(this), 1263);
    printWidths_->setGeometry(335, 12, 160, 26);
    // Already in sorted order, so a position is the index of the width table.
    printWidths_->addItems(ListLines(kRasterPrintWidthLines));
    printWidths_->setCurrentIndex(-1);
    auto *hint = WithId(
        new QLabel(QString::fromUtf16(u"*请选择好打印机的打印宽度，图片的打印宽度必须等于或大于"
                                      u"打印机的宽度才能打印出来"),
                   this),
        1264);
    hint->setGeometry(10, 45, 620, 22);

    status_ = WithId(new QLineEdit(this), 1260);
    status_->setGeometry(10, 72, 620, 24);
    auto *group = new QGroupBox(QStringLiteral("img"), this);
    group->setGeometry(10, 100, 620, 350);
    preview_ = WithId(new PicturePreviewBox(this), 1106);
    preview_->setGeometry(20, 120, 600, 320);

    connect(open, &QPushButton::clicked, this, &CDlg1d76::choosePicture);
    connect(print, &QPushButton::clicked, this, &CDlg1d76::print);
}

void CDlg1d76::choosePicture() {
    ChooseSamplePicture(this, preview_, status_, picturePath_);
}

void CDlg1d76::print() {
    const int position = printWidths_->currentIndex();
    if (position < 0) {
        ReportInBox(this, kSelectWidthChinese, kSelectWidthEnglish, true);
        return;
    }
    SendPictureFile(this, picturePath_, [this, position](const DecodedPicture &picture) {
        // A picture wider than the print width goes out at its own width.
        if (picture.width < RasterPrintWidth(position)) {
            ReportInBox(this, kTooNarrowChinese, kTooNarrowEnglish, true);
        } else {
            SendPictureBlock(this, status_, RasterPrintBlock(PackRowRaster(picture)));
        }
    });
}
