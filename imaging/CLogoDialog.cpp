#include "imaging/CLogoDialog.h"

#include "controls/CXPButton.h"
#include "controls/Resources.h"
#include "imaging/CDlgMultFlashDown.h"
#include "imaging/PicturePreview.h"
#include "imaging/PictureWindowSupport.h"
#include "imaging/commands/PictureTexts.h"
#include "link/StatusText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {
const QString kDefaultPicture = QStringLiteral("myTitle/bitmap11.bmp");
}

CLogoDialog::CLogoDialog(QWidget *parent) : KorvexDialog(parent) {
    setWindowTitle(QStringLiteral("Quvra Printer Tools"));
    setWindowIcon(ProgramIcon());
    resize(600, 500);

    auto *banner = new QLabel(this);
    banner->setPixmap(ProgramBitmap(kBitmapWindowBanner));
    banner->setGeometry(10, 10, 580, 60);

    auto *group = WithId(new QGroupBox(QStringLiteral("Visualização de bitmap"), this), 1154);
    group->setGeometry(10, 80, 400, 300);
    preview_ = WithId(new PicturePreviewBox(this), 1106);
    preview_->setGeometry(20, 100, 380, 270);

    auto *choose = WithId(new CXPButton(QStringLiteral("Buscar Logotipo"), this), 1014);
    choose->setGeometry(430, 90, 150, 30);
    downloadButton_ = WithId(new CXPButton(QStringLiteral("Carregar  Logotipo"), this), 1015);
    downloadButton_->setGeometry(430, 130, 150, 30);
    printButton_ = WithId(new CXPButton(QStringLiteral("Imprimir  Logotipo"), this), 1016);
    printButton_->setGeometry(430, 170, 150, 30);
    auto *erase = WithId(new CXPButton(QStringLiteral("Deletar  Logotipo"), this), 1017);
    erase->setGeometry(430, 210, 150, 30);

    sizeModes_ = new QButtonGroup(this);
    const struct {
        int id;
        const char16_t *caption;
        SizeMode mode;
    } radios[] = {{1004, u"Tamanho Original", SizeMode::Normal},
                  {1005, u"倍宽", SizeMode::DoubleWidth},
                  {1006, u"倍高", SizeMode::DoubleHeight},
                  {1039, u"倍高倍宽", SizeMode::DoubleBoth}};
    int top = 255;
    for (const auto &radio : radios) {
        auto *button = WithId(new QRadioButton(QString::fromUtf16(radio.caption), this), radio.id);
        button->setGeometry(430, top, 150, 22);
        button->setVisible(radio.mode == SizeMode::Normal);
        sizeModes_->addButton(button, int(radio.mode));
        top += 24;
    }

    cut_ = WithId(new QCheckBox(QStringLiteral("Cortar"), this), 1024);
    cut_->setGeometry(430, 285, 150, 22);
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

    connect(choose, &QPushButton::clicked, this, &CLogoDialog::choosePicture);
    connect(downloadButton_, &QPushButton::clicked, this, &CLogoDialog::download);
    connect(printButton_, &QPushButton::clicked, this, &CLogoDialog::print);
    connect(erase, &QPushButton::clicked, this, &CLogoDialog::erase);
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
    CloseNetworkConnection();
    if (picturePath_.isEmpty()) {
        ReportInBox(this, kOpenBitmapChinese, kOpenBitmapEnglish, true);
    } else if (auto block = LogoDownloadBlock(PackColumnBands(DecodePicture(picturePath_)))) {
        SendBlock(*block);
        Pause(200);
        ShowStatusText(status_);
    } else {
        ReportInBox(this, kTooLargeChinese, kTooLargeEnglish, true);
    }
    CloseNetworkConnection();
    Pause(700);
    downloadButton_->setEnabled(true);
}

void CLogoDialog::print() {
    printButton_->setEnabled(false);
    readControls();
    SendStoredImagePrint(LogoPrintBlock(sizeMode_), cutAfterPrint_);
    ShowStatusText(status_);
    Pause(100);
    printButton_->setEnabled(true);
}

void CLogoDialog::erase() {
    if (SendBlock(LogoEraseBlock())) {
        SetStatusText(Pick(kClearSuccessChinese, kClearSuccessEnglish));
    } else {
        SetStatusText(Pick(kClearFailureChinese, kClearFailureEnglish));
    }
    ShowStatusText(status_);
    CloseNetworkConnection();
}

void CLogoDialog::openMultipleLogos() {
    CDlgMultFlashDown window(this);
    window.exec();
}
