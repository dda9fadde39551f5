#include "imaging/CLogoDialog.h"

#include "controls/CXPButton.h"
#include "controls/Resources.h"
#include "imaging/CDlgMultFlashDown.h"
#include "imaging/PicturePreview.h"
#include "imaging/PictureWindowSupport.h"
#include "imaging/core/PictureTexts.h"
#include "link/StatusText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

CLogoDialog::CLogoDialog(QWidget *parent) : KorvexDialog(parent) {
    setWindowTitle(QStringLiteral("Quvra Printer Tools"));
    setWindowIcon(ProgramIcon());
    resize(600, 500);

    controls_ = AddStoredImageControls(this, 300);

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

    connect(controls_.choose, &QPushButton::clicked, this, &CLogoDialog::choosePicture);
    connect(controls_.download, &QPushButton::clicked, this, &CLogoDialog::download);
    connect(controls_.print, &QPushButton::clicked, this, &CLogoDialog::print);
    connect(controls_.erase, &QPushButton::clicked, this, &CLogoDialog::erase);
    connect(multiple, &QPushButton::clicked, this, &CLogoDialog::openMultipleLogos);
    connect(controls_.cut, &QCheckBox::clicked, this, &CLogoDialog::readControls);
    connect(showPathBox_, &QCheckBox::clicked, this, &CLogoDialog::readControls);

    // The state goes into the controls first; the greeting, then the default picture.
    controls_.sizeModes->button(int(sizeMode_))->setChecked(true);
    controls_.cut->setChecked(cutAfterPrint_);
    showPathBox_->setChecked(showPath_);
    pictureSlots_->button(pictureSlot_)->setChecked(true);

    SetStatusText(Pick(kGreetingChinese, kGreetingEnglish));
    ShowStatusText(status_);
    picturePath_ = DefaultPicturePath();
    LoadPicturePreview(this, controls_.preview, status_, picturePath_, false);
    pathEdit_->setText(picturePath_);
    CloseNetworkConnection();
}

void CLogoDialog::readControls() {
    sizeMode_ = SizeMode(controls_.sizeModes->checkedId());
    cutAfterPrint_ = controls_.cut->isChecked();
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
    LoadPicturePreview(this, controls_.preview, status_, picturePath_, false);
    update();
}

void CLogoDialog::download() {
    controls_.download->setEnabled(false);
    SendPictureFile(this, picturePath_, [this](const DecodedPicture &picture) {
        SendPictureBlock(this, status_, LogoDownloadBlock(PackColumnBands(picture)));
    });
    controls_.download->setEnabled(true);
}

void CLogoDialog::print() {
    controls_.print->setEnabled(false);
    readControls();
    SendStoredImagePrint(LogoPrintBlock(sizeMode_), cutAfterPrint_, status_);
    controls_.print->setEnabled(true);
}

void CLogoDialog::erase() {
    SendClearBlock(LogoEraseBlock(), status_);
    CloseNetworkConnection();
}

void CLogoDialog::openMultipleLogos() {
    CDlgMultFlashDown window(this);
    window.exec();
}
