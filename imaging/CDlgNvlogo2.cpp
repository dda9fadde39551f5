#include "imaging/CDlgNvlogo2.h"

#include "controls/CXPButton.h"
#include "imaging/PicturePreview.h"
#include "imaging/PictureWindowLayout.h"
#include "imaging/PictureWindowSupport.h"
#include "imaging/commands/PictureTexts.h"
#include "link/StatusText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {
const QString kDefaultPicture = QStringLiteral("myTitle/bitmap11.bmp");

// A key-code edit holding no number leaves the key code as it was.
void ReadNumber(const QLineEdit *edit, int &value) {
    bool ok = false;
    const int number = edit->text().trimmed().toInt(&ok);
    if (ok) {
        value = number;
    }
}
}  // namespace

CDlgNvlogo2::CDlgNvlogo2(QWidget *parent) : KorvexDialog(parent) {
    setWindowTitle(QStringLiteral("New Nvlogo cmd(1d 28)"));
    resize(600, 470);

    const StoredImageControls controls = AddStoredImageControls(this, 330);
    preview_ = controls.preview;
    downloadButton_ = controls.download;
    printButton_ = controls.print;
    sizeModes_ = controls.sizeModes;
    cut_ = controls.cut;

    // The key codes are hidden: the window works with 48 48 unless they are changed.
    auto *kc1Label = new QLabel(QStringLiteral("kc1"), this);
    kc1Label->setGeometry(430, 320, 30, 22);
    kc1Label->hide();
    kc1Edit_ = WithId(new QLineEdit(this), 1217);
    kc1Edit_->setGeometry(460, 320, 50, 22);
    kc1Edit_->setValidator(new QIntValidator(kc1Edit_));
    kc1Edit_->hide();
    auto *kc2Label = new QLabel(QStringLiteral("kc2"), this);
    kc2Label->setGeometry(430, 345, 30, 22);
    kc2Label->hide();
    kc2Edit_ = WithId(new QLineEdit(this), 1218);
    kc2Edit_->setGeometry(460, 345, 50, 22);
    kc2Edit_->setValidator(new QIntValidator(kc2Edit_));
    kc2Edit_->hide();

    // The data always go row by row; the direction choice changes no command.
    dataDirections_ = new QButtonGroup(this);
    auto *rows = WithId(new QRadioButton(QString::fromUtf16(u"横向取数"), this), 32846);
    rows->setGeometry(520, 320, 80, 22);
    rows->hide();
    dataDirections_->addButton(rows, 0);
    auto *columns = WithId(new QRadioButton(QString::fromUtf16(u"纵向取数"), this), 32847);
    columns->setGeometry(520, 345, 80, 22);
    columns->hide();
    dataDirections_->addButton(columns, 1);

    auto *deleteAllButton = WithId(new CXPButton(QString::fromUtf16(u"清除所有位图"), this), 1227);
    deleteAllButton->setGeometry(430, 375, 150, 30);
    deleteAllButton->hide();

    status_ = WithId(new QLineEdit(this), 1107);
    status_->setGeometry(10, 430, 580, 24);

    connect(controls.choose, &QPushButton::clicked, this, &CDlgNvlogo2::choosePicture);
    connect(downloadButton_, &QPushButton::clicked, this, &CDlgNvlogo2::download);
    connect(printButton_, &QPushButton::clicked, this, &CDlgNvlogo2::print);
    connect(controls.erase, &QPushButton::clicked, this, &CDlgNvlogo2::deleteOne);
    connect(deleteAllButton, &QPushButton::clicked, this, &CDlgNvlogo2::deleteAll);

    SetStatusText(Pick(kGreetingChinese, kGreetingEnglish));
    ShowStatusText(status_);
    CloseNetworkConnection();
    picturePath_ = kDefaultPicture;
    LoadPicturePreview(this, preview_, status_, picturePath_, true);
    writeControls();
}

void CDlgNvlogo2::writeControls() {
    kc1Edit_->setText(QString::number(kc1_));
    kc2Edit_->setText(QString::number(kc2_));
    sizeModes_->button(int(sizeMode_))->setChecked(true);
    cut_->setChecked(cutAfterPrint_);
    dataDirections_->button(dataDirection_)->setChecked(true);
}

void CDlgNvlogo2::readControls() {
    ReadNumber(kc1Edit_, kc1_);
    ReadNumber(kc2Edit_, kc2_);
    sizeMode_ = SizeMode(sizeModes_->checkedId());
    cutAfterPrint_ = cut_->isChecked();
    dataDirection_ = dataDirections_->checkedId();
}

void CDlgNvlogo2::choosePicture() {
    ChooseSamplePicture(this, preview_, status_, picturePath_);
}

void CDlgNvlogo2::download() {
    readControls();
    if (!IsKeyCodeAccepted(kc1_)) {
        ReportInBox(this, kKeyCodeChinese, kKeyCodeEnglish, false);
        return;
    }
    downloadButton_->setEnabled(false);
    SendPictureFile(this, picturePath_, [this](const DecodedPicture &picture) {
        SendPictureBlock(this, status_,
                         NvGraphicsDownloadBlock(PackRowRaster(picture), kc1_, kc2_));
    });
    downloadButton_->setEnabled(true);
}

void CDlgNvlogo2::print() {
    printButton_->setEnabled(false);
    readControls();
    if (!IsKeyCodeAccepted(kc1_)) {
        ReportInBox(this, kKeyCodeChinese, kKeyCodeEnglish, false);
        printButton_->setEnabled(true);
        return;
    }
    SendStoredImagePrint(NvGraphicsPrintBlock(kc1_, kc2_, sizeMode_), cutAfterPrint_, status_);
    printButton_->setEnabled(true);
}

void CDlgNvlogo2::deleteOne() {
    readControls();
    // This report is English whatever the language.
    SetStatusText(SendBlock(NvGraphicsDeleteBlock(kc1_, kc2_)) ? kClearSuccessEnglish
                                                               : kClearFailureEnglish);
    ShowStatusText(status_);
}

void CDlgNvlogo2::deleteAll() {
    readControls();
    SendClearBlock(NvGraphicsDeleteAllBlock(), status_);
}
