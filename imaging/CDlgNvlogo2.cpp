#include "imaging/CDlgNvlogo2.h"

#include "controls/CXPButton.h"
#include "imaging/PicturePreview.h"
#include "imaging/PictureWindowSupport.h"
#include "imaging/core/PictureTexts.h"
#include "link/StatusText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {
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

    controls_ = AddStoredImageControls(this, 330);

    // The key codes are hidden: the window works with 48 48 unless they are changed.
    const auto addKeyCodeEdit = [this](const QString &label, int id, int top) {
        auto *caption = new QLabel(label, this);
        caption->setGeometry(430, top, 30, 22);
        caption->hide();
        auto *edit = WithId(new QLineEdit(this), id);
        edit->setGeometry(460, top, 50, 22);
        edit->setValidator(new QIntValidator(edit));
        edit->hide();
        return edit;
    };
    kc1Edit_ = addKeyCodeEdit(QStringLiteral("kc1"), 1217, 320);
    kc2Edit_ = addKeyCodeEdit(QStringLiteral("kc2"), 1218, 345);

    // The data always go row by row; the direction choice changes no command.
    dataDirections_ = new QButtonGroup(this);
    const struct {
        int id;
        const char16_t *caption;
        int top;
        int direction;
    } directions[] = {{32846, u"横向取数", 320, 0}, {32847, u"纵向取数", 345, 1}};
    for (const auto &direction : directions) {
        auto *button =
            WithId(new QRadioButton(QString::fromUtf16(direction.caption), this), direction.id);
        button->setGeometry(520, direction.top, 80, 22);
        button->hide();
        dataDirections_->addButton(button, direction.direction);
    }

    auto *deleteAllButton = WithId(new CXPButton(QString::fromUtf16(u"清除所有位图"), this), 1227);
    deleteAllButton->setGeometry(430, 375, 150, 30);
    deleteAllButton->hide();

    status_ = WithId(new QLineEdit(this), 1107);
    status_->setGeometry(10, 430, 580, 24);

    connect(controls_.choose, &QPushButton::clicked, this, &CDlgNvlogo2::choosePicture);
    connect(controls_.download, &QPushButton::clicked, this, &CDlgNvlogo2::download);
    connect(controls_.print, &QPushButton::clicked, this, &CDlgNvlogo2::print);
    connect(controls_.erase, &QPushButton::clicked, this, &CDlgNvlogo2::deleteOne);
    connect(deleteAllButton, &QPushButton::clicked, this, &CDlgNvlogo2::deleteAll);

    SetStatusText(Pick(kGreetingChinese, kGreetingEnglish));
    ShowStatusText(status_);
    CloseNetworkConnection();
    picturePath_ = DefaultPicturePath();
    LoadPicturePreview(this, controls_.preview, status_, picturePath_, true);
    writeControls();
}

void CDlgNvlogo2::writeControls() {
    kc1Edit_->setText(QString::number(kc1_));
    kc2Edit_->setText(QString::number(kc2_));
    controls_.sizeModes->button(int(sizeMode_))->setChecked(true);
    controls_.cut->setChecked(cutAfterPrint_);
    dataDirections_->button(dataDirection_)->setChecked(true);
}

void CDlgNvlogo2::readControls() {
    ReadNumber(kc1Edit_, kc1_);
    ReadNumber(kc2Edit_, kc2_);
    sizeMode_ = SizeMode(controls_.sizeModes->checkedId());
    cutAfterPrint_ = controls_.cut->isChecked();
    dataDirection_ = dataDirections_->checkedId();
}

void CDlgNvlogo2::choosePicture() {
    ChooseSamplePicture(this, controls_.preview, status_, picturePath_);
}

void CDlgNvlogo2::download() {
    readControls();
    if (!IsKeyCodeAccepted(kc1_)) {
        ReportInBox(this, kKeyCodeChinese, kKeyCodeEnglish, false);
        return;
    }
    controls_.download->setEnabled(false);
    SendPictureFile(this, picturePath_, [this](const DecodedPicture &picture) {
        SendPictureBlock(this, status_,
                         NvGraphicsDownloadBlock(PackRowRaster(picture), kc1_, kc2_));
    });
    controls_.download->setEnabled(true);
}

void CDlgNvlogo2::print() {
    controls_.print->setEnabled(false);
    readControls();
    if (!IsKeyCodeAccepted(kc1_)) {
        ReportInBox(this, kKeyCodeChinese, kKeyCodeEnglish, false);
        controls_.print->setEnabled(true);
        return;
    }
    SendStoredImagePrint(NvGraphicsPrintBlock(kc1_, kc2_, sizeMode_), cutAfterPrint_, status_);
    controls_.print->setEnabled(true);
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
