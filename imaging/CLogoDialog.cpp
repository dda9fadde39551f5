/*
 * Stores a picture as the printer's logo, prints it and erases it, on the same shared picture
 * layout as the key-based logo window. The constructor builds the controls, copies the fields into
 * them, then shows the greeting and loads the default picture. From then on picturePath_ is what a
 * download sends, while readControls carries the user's choices back into the fields. The actions
 * report through the status edit.
 */
#include "imaging/CLogoDialog.h"

#include "controls/CXPButton.h"
#include "controls/Resources.h"
#include "imaging/CDlgMultFlashDown.h"
#include "imaging/PicturePreview.h"
#include "imaging/PictureWindowLayout.h"
#include "imaging/PictureWindowSupport.h"
#include "imaging/core/PictureTexts.h"
#include "link/StatusText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

CLogoDialog::CLogoDialog(QWidget *parent) : KorvexDialog(parent) {
    setWindowTitle(QStringLiteral("Quvra Printer Tools"));
    setWindowIcon(ProgramIcon());

    controls_ = AddStoredImageControls(this, 300);

    auto *pathRow = new QHBoxLayout;
    pathRow->setSpacing(5);
    showPathBox_ = AtLeast(WithId(new QCheckBox, 1025), 20, 22);
    pathEdit_ = AtLeast(WithId(new QLineEdit, 1019), 375, 22);
    pathRow->addWidget(showPathBox_);
    pathRow->addWidget(pathEdit_, 1);
    controls_.left->addSpacing(10);
    controls_.left->addLayout(pathRow);

    pictureSlots_ = new QButtonGroup(this);
    auto *slot1 = AtLeast(WithId(new QRadioButton(QStringLiteral("PIC1")), 1007), 150, 22);
    // Id 0 matches the starting value of pictureSlot_, so the button lookup further down finds
    // this one.
    pictureSlots_->addButton(slot1, 0);
    // "Bin" has no action; it stays out of the slot group.
    auto *bin = AtLeast(WithId(new QRadioButton(QStringLiteral("Bin")), 1000), 150, 22);
    (new QButtonGroup(this))->addButton(bin);
    auto *multiple =
        AtLeast(WithId(new CXPButton(QString::fromUtf16(u"多LOGO下载")), 1020), 150, 30);
    auto *saveData =
        AtLeast(WithId(new CXPButton(QString::fromUtf16(u"保存位图数据")), 1247), 150, 30);
    controls_.right->addSpacing(8);
    for (QWidget *control : std::initializer_list<QWidget *>{slot1, bin, multiple, saveData}) {
        controls_.right->addWidget(control);
    }
    bin->hide();
    multiple->hide();
    saveData->hide();
    controls_.right->addStretch();

    status_ = AtLeast(WithId(new QLineEdit, 1107), 580, 24);
    controls_.window->addSpacing(48);
    controls_.window->addWidget(status_);

    connect(controls_.choose, &QPushButton::clicked, this, &CLogoDialog::choosePicture);
    connect(controls_.download, &QPushButton::clicked, this, &CLogoDialog::download);
    connect(controls_.print, &QPushButton::clicked, this, &CLogoDialog::print);
    connect(controls_.erase, &QPushButton::clicked, this, &CLogoDialog::erase);
    connect(multiple, &QPushButton::clicked, this, &CLogoDialog::openMultipleLogos);
    // The clicked signal comes from the user, not from setChecked. With toggled, the setChecked
    // calls below could run readControls half-way through the set-up, when no slot is checked yet,
    // and pictureSlot_ would become -1.
    connect(controls_.cut, &QCheckBox::clicked, this, &CLogoDialog::readControls);
    connect(showPathBox_, &QCheckBox::clicked, this, &CLogoDialog::readControls);

    // The state goes into the controls first; the greeting, then the default picture.
    controls_.sizeModes->button(int(sizeMode_))->setChecked(true);
    controls_.cut->setChecked(cutAfterPrint_);
    showPathBox_->setChecked(showPath_);
    pictureSlots_->button(pictureSlot_)->setChecked(true);

    SetStatusText(Pick(kGreetingChinese, kGreetingEnglish));
    // Shown before the load, whose size line takes the greeting's place if the picture can be
    // read.
    ShowStatusText(status_);
    picturePath_ = DefaultPicturePath();
    LoadPicturePreview(this, controls_.preview, status_, picturePath_, false);
    pathEdit_->setText(picturePath_);
    CloseNetworkConnection();
}

void CLogoDialog::readControls() {
    // The checked id is the SizeMode value itself. Each group needs a checked button here, or the
    // id is -1; the constructor sees to that.
    sizeMode_ = SizeMode(controls_.sizeModes->checkedId());
    cutAfterPrint_ = controls_.cut->isChecked();
    showPath_ = showPathBox_->isChecked();
    pictureSlot_ = pictureSlots_->checkedId();
}

void CLogoDialog::choosePicture() {
    auto path = ChoosePictureFile(this);
    // Cancelling keeps the present picture, path and preview.
    if (!path) {
        return;
    }
    // Taken over before the preview is loaded, and the load's result is not used: a file the
    // preview refuses still becomes the picture to download.
    picturePath_ = *path;
    // The box decides only whether a newly chosen path is written to the edit; switching it off
    // leaves the text already there.
    if (showPath_) {
        pathEdit_->setText(picturePath_);
    }
    LoadPicturePreview(this, controls_.preview, status_, picturePath_, false);
    update();
}

void CLogoDialog::download() {
    // Disabled for the length of the send, so a second click cannot start another one.
    controls_.download->setEnabled(false);
    SendPictureFile(this, status_, picturePath_, [](const DecodedPicture &picture) {
        // The logo is packed in column bands, unlike the row raster used by the other two windows
        // that send a single picture.
        return PictureBlock{LogoDownloadBlock(PackColumnBands(picture))};
    });
    controls_.download->setEnabled(true);
}

void CLogoDialog::print() {
    controls_.print->setEnabled(false);
    // The size buttons are not connected to readControls in this class, so their choice is picked
    // up here, just before the block is built.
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
    // Modal: exec returns when the window is closed, and only then does the local object go.
    window.exec();
}
