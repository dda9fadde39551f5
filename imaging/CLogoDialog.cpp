#include "imaging/CLogoDialog.h"

#include "controls/CXPButton.h"
#include "controls/Resources.h"
#include "imaging/CDlgMultFlashDown.h"
#include "imaging/PicturePreview.h"
#include "imaging/PictureWindowLayout.h"
#include "imaging/PictureWindowSupport.h"
#include "imaging/commands/PictureTexts.h"
#include "link/StatusText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {
const QString kDefaultPicture = QStringLiteral("myTitle/bitmap11.bmp");
}

CLogoDialog::CLogoDialog(QWidget *parent) : KorvexDialog(parent) {
    setWindowTitle(QStringLiteral("Quvra Printer Tools"));
    setWindowIcon(ProgramIcon());
    resize(600, 500);

    const StoredImageControls controls = AddStoredImageControls(this, 300);
    preview_ = controls.preview;
    downloadButton_ = controls.download;
    printButton_ = controls.print;
    sizeModes_ = controls.sizeModes;
    cut_ = controls.cut;

    showPathBox_ = WithId(new QCheckBox(this), 1025);
    showPathBox_->setGeometry(10, 390, 20, 22);
    pathEdit_ = WithId(new QLineEdit(this), 1019);
    pathEdit_->setGeometry(35, 390, 375, 22);

    pictureSlots_ = new QButtonGroup(this);
    auto *slot1 = WithId(new QRadioButton(QStringLiteral("PIC1"), this), 1007);
    slot1->setGeometry(430, 315, 150, 22);
    pictureSlots_->addButton(slot1, 0);
    // "Bin" has no action; it stays out of the slot group.
    auto *bin = WithId(new QRadioButton(QStringLiteral("Bin"), this), 1000);
    bin->setGeometry(430, 340, 150, 22);
    bin->hide();
    (new QButtonGroup(this))->addButton(bin);

    auto *multiple = WithId(new CXPButton(QString::fromUtf16(u"多LOGO下载"), this), 1020);
    multiple->setGeometry(430, 370, 150, 30);
    multiple->hide();
    auto *saveData = WithId(new CXPButton(QString::fromUtf16(u"保存位图数据"), this), 1247);
    saveData->setGeometry(430, 410, 150, 30);
    saveData->hide();

    status_ = WithId(new QLineEdit(this), 1107);
    status_->setGeometry(10, 460, 580, 24);

    connect(controls.choose, &QPushButton::clicked, this, &CLogoDialog::choosePicture);
    connect(downloadButton_, &QPushButton::clicked, this, &CLogoDialog::download);
    connect(printButton_, &QPushButton::clicked, this, &CLogoDialog::print);
    connect(controls.erase, &QPushButton::clicked, this, &CLogoDialog::erase);
    connect(multiple, &QPushButton::clicked, this, &CLogoDialog::openMultipleLogos);
    connect(cut_, &QCheckBox::clicked, this, &CLogoDialog::readControls);
    connect(showPathBox_, &QCheckBox::clicked, this, &CLogoDialog::readControls);

    // The state goes into the controls first; the greeting, then the default picture.
    sizeModes_->button(int(sizeMode_))->setChecked(true);
    cut_->setChecked(cutAfterPrint_);
    showPathBox_->setChecked(showPath_);
    pictureSlots_->button(pictureSlot_)->setChecked(true);

    SetStatusText(Pick(kGreetingChinese, kGreetingEnglish));
    ShowStatusText(status_);
    picturePath_ = kDefaultPicture;
    LoadPicturePreview(this, preview_, status_, picturePath_, false);
    pathEdit_->setText(kDefaultPicture);
    CloseNetworkConnection();
}

void CLogoDialog::readControls() {
    sizeMode_ = SizeMode(sizeModes_->checkedId());
    cutAfterPrint_ = cut_->isChecked();
    showPath_ = showPathBox_->isChecked();
    pictureSlot_ = pictureSlots_->checkedId();
}

void CLogoDialog::choosePicture() {
    auto path = ChoosePictureFile(this);
    if (!path) {
        return;
    }
    picturePath_ = *path;
    if (showPath_) {
        pathEdit_->setText(picturePath_);
    }
    LoadPicturePreview(this, preview_, status_, picturePath_, false);
    update();
}

void CLogoDialog::download() {
    downloadButton_->setEnabled(false);
    SendPictureFile(this, picturePath_, [this](const DecodedPicture &picture) {
        SendPictureBlock(this, status_, LogoDownloadBlock(PackColumnBands(picture)));
    });
    downloadButton_->setEnabled(true);
}

void CLogoDialog::print() {
    printButton_->setEnabled(false);
    readControls();
    SendStoredImagePrint(LogoPrintBlock(sizeMode_), cutAfterPrint_, status_);
    printButton_->setEnabled(true);
}

void CLogoDialog::erase() {
    SendClearBlock(LogoEraseBlock(), status_);
    CloseNetworkConnection();
}

void CLogoDialog::openMultipleLogos() {
    CDlgMultFlashDown window(this);
    window.exec();
}
