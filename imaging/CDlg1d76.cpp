/*
 * Prints a chosen picture as one raster block, provided it is at least as wide as the print width
 * picked in the list. The constructor builds the controls and wires two buttons: one hands
 * picturePath_ to the shared file chooser, the other sends the file at that path. The width list
 * starts without a selection, so printing needs a choice there first.
 */
#include "imaging/CDlg1d76.h"

#include "controls/KorvexDialog.h"
#include "controls/ListLines.h"
#include "imaging/PicturePreview.h"
#include "imaging/PictureWindowLayout.h"
#include "imaging/PictureWindowSupport.h"
#include "imaging/core/PictureTexts.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CDlg1d76::CDlg1d76(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("1D 76 print"));

    auto *layout = new QVBoxLayout(this);
    // The window is held to the size its layout asks for, so the minimum sizes given below decide
    // how large it is.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setSpacing(0);
    auto *open = AtLeast(WithId(new QPushButton(QString::fromUtf16(u"打开位图")), 1259), 110, 30);
    auto *print = AtLeast(WithId(new QPushButton(QString::fromUtf16(u"打印位图")), 1261), 110, 30);
    auto *widthLabel = AtLeast(WithId(new QLabel(QString::fromUtf16(u"打印宽度:")), 1262), 70, 22);
    // The row is as high as its buttons; the label and the list stand in its middle.
    widthLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    printWidths_ = AtLeast(WithId(new QComboBox, 1263), 160, 26);
    // Already in sorted order, so a position is the index of the width table.
    printWidths_->addItems(ListLines(kRasterPrintWidthLines));
    // Filling an empty combo box selects its first entry; taking that back leaves -1, which print
    // reads as no width chosen.
    printWidths_->setCurrentIndex(-1);
    top->addWidget(open);
    top->addSpacing(10);
    top->addWidget(print);
    top->addSpacing(20);
    top->addWidget(widthLabel);
    top->addSpacing(5);
    top->addWidget(printWidths_);
    top->addStretch();
    layout->addLayout(top);

    auto *hint = AtLeast(WithId(new QLabel(QString::fromUtf16(
                                    u"*请选择好打印机的打印宽度，图片的打印宽度必须等于或大于"
                                    u"打印机的宽度才能打印出来")),
                                1264),
                         620, 22);
    layout->addSpacing(5);
    layout->addWidget(hint);
    status_ = AtLeast(WithId(new QLineEdit, 1260), 620, 24);
    layout->addSpacing(5);
    layout->addWidget(status_);
    preview_ = WithId(new PicturePreviewBox, 1106);
    layout->addSpacing(4);
    layout->addWidget(AddPreviewGroup(this, QStringLiteral("img"), preview_, 620, 350));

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
    // The width test sits in the callback because the picture's width is known only after
    // decoding; position is captured by value, as read above.
    SendPictureFile(this, status_, picturePath_, [position](const DecodedPicture &picture) {
        // A picture wider than the print width goes out at its own width.
        if (picture.width < RasterPrintWidth(position)) {
            // No block, but the reason in both languages. Were the chosen width 384, a picture 383
            // wide would end here and one 384 wide would be printed.
            return PictureBlock{std::nullopt, kTooNarrowChinese, kTooNarrowEnglish};
        }
        return PictureBlock{RasterPrintBlock(PackRowRaster(picture))};
    });
}
