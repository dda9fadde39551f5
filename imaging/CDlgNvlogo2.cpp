/*
 * Stores a picture in the printer under a two-part key, prints it from there and deletes it. The
 * fields hold the key, size mode, cut choice and data direction; writeControls puts them into the
 * controls once at the end of construction, and readControls takes them back at the start of the
 * actions that build a command. Download and print go no further when the first key code is not
 * accepted. Results appear in the status edit at the bottom.
 */
#include "imaging/CDlgNvlogo2.h"

#include "controls/CXPButton.h"
#include "controls/LongStep.h"
#include "imaging/PicturePreview.h"
#include "imaging/PictureWindowLayout.h"
#include "imaging/PictureWindowSupport.h"
#include "imaging/core/PictureTexts.h"
#include "link/StatusText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QIntValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <array>

namespace {
// A key-code edit holding no number leaves the key code as it was.
void ReadNumber(const QLineEdit *edit, int &value) {
    bool ok = false;
    // Surrounding blanks are dropped, so " 49 " gives 49. Empty text, or a number too large for
    // int, clears ok and the old value stays.
    const int number = edit->text().trimmed().toInt(&ok);
    if (ok) {
        value = number;
    }
}
}  // namespace

CDlgNvlogo2::CDlgNvlogo2(QWidget *parent) : KorvexDialog(parent) {
    setWindowTitle(QStringLiteral("New Nvlogo cmd(1d 28)"));

    // Must come first: the rows and buttons below are added to the layouts this returns, and the
    // connections use its buttons.
    controls_ = AddStoredImageControls(this, 330);

    // The key codes and the data direction are hidden: the window works with 48 48
    // unless they are changed, and the data always go row by row (the direction choice
    // changes no command). In the column they sit row by row: key code, then direction.
    controls_.right->addSpacing(13);
    dataDirections_ = new QButtonGroup(this);
    const struct {
        const char *caption;
        int editId;
        int radioId;
        const char16_t *direction;
    } rows[] = {{"kc1", 1217, 32846, u"横向取数"}, {"kc2", 1218, 32847, u"纵向取数"}};
    std::array<QLineEdit *, 2> keyCodes{};
    for (size_t i = 0; i < std::size(rows); ++i) {
        // No spacer items: a hidden row must not narrow the column.
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        auto *caption = AtLeast(new QLabel(QString::fromLatin1(rows[i].caption)), 30, 22);
        auto *edit = AtLeast(WithId(new QLineEdit, rows[i].editId), 50, 22);
        // Without a range the validator lets through whatever fits an int; whether a key code is
        // usable is decided by IsKeyCodeAccepted before a download or print.
        edit->setValidator(new QIntValidator(edit));
        auto *direction = AtLeast(
            WithId(new QRadioButton(QString::fromUtf16(rows[i].direction)), rows[i].radioId), 80,
            22);
        // The button id is the value kept in dataDirection_: 0 for the kc1 row, 1 for the kc2 row.
        dataDirections_->addButton(direction, int(i));
        row->addWidget(caption);
        row->addWidget(edit);
        row->addWidget(direction);
        controls_.right->addLayout(row);
        caption->hide();
        edit->hide();
        direction->hide();
        keyCodes[i] = edit;
    }
    kc1Edit_ = keyCodes[0];
    kc2Edit_ = keyCodes[1];

    auto *deleteAllButton =
        AtLeast(WithId(new CXPButton(QString::fromUtf16(u"清除所有位图")), 1227), 150, 30);
    controls_.right->addWidget(deleteAllButton);
    deleteAllButton->hide();
    controls_.right->addStretch();

    status_ = AtLeast(WithId(new QLineEdit, 1107), 580, 24);
    controls_.window->addSpacing(20);
    controls_.window->addWidget(status_);

    connect(controls_.choose, &QPushButton::clicked, this, &CDlgNvlogo2::choosePicture);
    connect(controls_.download, &QPushButton::clicked, this, &CDlgNvlogo2::download);
    connect(controls_.print, &QPushButton::clicked, this, &CDlgNvlogo2::print);
    connect(controls_.erase, &QPushButton::clicked, this, &CDlgNvlogo2::deleteOne);
    connect(deleteAllButton, &QPushButton::clicked, this, &CDlgNvlogo2::deleteAll);

    // The greeting goes out before the picture is loaded: a successful load replaces it with the
    // picture's size line, while a failed one leaves the status alone and shows a message box.
    SetStatusText(Pick(kGreetingChinese, kGreetingEnglish));
    ShowStatusText(status_);
    CloseNetworkConnection();
    picturePath_ = DefaultPicturePath();
    LoadPicturePreview(this, controls_.preview, status_, picturePath_, true);
    // Needed before the first readControls: a group with no checked button would give -1 as size
    // mode or direction.
    writeControls();
}

void CDlgNvlogo2::writeControls() {
    kc1Edit_->setText(QString::number(kc1_));
    kc2Edit_->setText(QString::number(kc2_));
    // The ids in the size group are the SizeMode values, which lets readControls cast the checked
    // id straight back.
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
    // Tested before the button is disabled, so this early return has nothing to restore; print
    // disables its button first and has to enable it again on the same path.
    if (!IsKeyCodeAccepted(kc1_)) {
        ReportInBox(this, kKeyCodeChinese, kKeyCodeEnglish, false);
        return;
    }
    controls_.download->setEnabled(false);
    SendPictureFile(this, status_, picturePath_, [this](const DecodedPicture &picture) {
        // The picture is packed row by row whatever dataDirection_ says; the key read above goes
        // into the same block.
        return PictureBlock{NvGraphicsDownloadBlock(PackRowRaster(picture), kc1_, kc2_)};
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
    // The block names the stored picture by its key, so no picture file is read here. The cut
    // choice is passed separately, beside the block.
    SendStoredImagePrint(NvGraphicsPrintBlock(kc1_, kc2_, sizeMode_), cutAfterPrint_, status_);
    controls_.print->setEnabled(true);
}

void CDlgNvlogo2::deleteOne() {
    // The key is refreshed first because the delete block names a single picture by it.
    readControls();
    // This report is English whatever the language.
    SetStatusText(SendInLongStep(this, NvGraphicsDeleteBlock(kc1_, kc2_)) ? kClearSuccessEnglish
                                                                          : kClearFailureEnglish);
    ShowStatusText(status_);
}

void CDlgNvlogo2::deleteAll() {
    readControls();
    // This block takes no key and so does not depend on the fields just read.
    SendClearBlock(NvGraphicsDeleteAllBlock(), status_);
}
