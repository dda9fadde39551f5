/*
 * Collects a picture path for each slot and sends the chosen pictures to the printer in one
 * download. Each grid row pairs a path edit with a button that fills it, and the row number is the
 * slot number throughout. The download copies the paths out of the edits, does the decoding and
 * sending in a long step, and then shows the status text in a message box.
 */
#include "imaging/CDlgMultFlashDown.h"

#include "controls/CXPButton.h"
#include "controls/LongStep.h"
#include "controls/MessageBox.h"
#include "imaging/PicturePreview.h"
#include "imaging/PictureWindowLayout.h"
#include "imaging/PictureWindowSupport.h"
#include "link/StatusText.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// One grid row: the label with its two captions, the path edit and the choose button. The ids are
// spelled out since they follow no single order: the first label, 1228, comes before its edit and
// button, the second, 1233, after them.
struct SlotControls {
    int labelId;
    const char16_t *chinese;
    const char16_t *english;
    int pathId;
    int buttonId;
};

constexpr std::array<SlotControls, kMultiLogoSlots> kSlots = {{
    {1228, u"第一个图片", u" The First bmp", 1229, 1230},
    {1233, u"第二个图片", u" The Second bmp", 1231, 1232},
    {1236, u"第三个图片", u" The Third bmp", 1234, 1235},
    {1239, u"第四个图片", u" The Fourth bmp", 1237, 1238},
    {1242, u"第五个图片", u" The Fifth bmp", 1240, 1241},
    {1245, u"第六个图片", u" The Sixth bmp", 1243, 1244},
}};
}  // namespace

CDlgMultFlashDown::CDlgMultFlashDown(QWidget *parent) : KorvexDialog(parent) {
    setWindowTitle(QStringLiteral("multNvlogoDown"));

    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The download button stands in the middle of the window: the rows keep 5 more
    // pixels at their right.
    layout->setContentsMargins(10, 15, 10, 33);
    layout->setSpacing(0);
    auto *rows = new QGridLayout;
    rows->setHorizontalSpacing(0);
    rows->setVerticalSpacing(11);
    // Columns 1, 3 and 5 hold no widgets. With the horizontal spacing at 0 they are the gaps of 5,
    // 10 and 5 pixels, the last being the extra margin at the right; column 2, the path, takes up
    // spare width.
    rows->setColumnMinimumWidth(1, 5);
    rows->setColumnMinimumWidth(3, 10);
    rows->setColumnMinimumWidth(5, 5);
    rows->setColumnStretch(2, 1);
    layout->addLayout(rows);
    for (size_t slot = 0; slot < kSlots.size(); ++slot) {
        const auto &controls = kSlots[slot];
        const int row = int(slot);
        auto *label = AtLeast(
            WithId(new QLabel(PickText(controls.chinese, controls.english)), controls.labelId), 110,
            24);
        paths_[slot] = AtLeast(WithId(new QLineEdit, controls.pathId), 330, 24);
        // The path can be changed through the choose button only, so an edit holds either nothing
        // or the absolute path of a chosen file.
        paths_[slot]->setReadOnly(true);
        auto *choose =
            AtLeast(WithId(new CXPButton(QStringLiteral("...")), controls.buttonId), 40, 24);
        // Centred in the row, an edit of fixed height does not hold the row to its own.
        rows->addWidget(label, row, 0, Qt::AlignVCenter);
        rows->addWidget(paths_[slot], row, 2, Qt::AlignVCenter);
        rows->addWidget(choose, row, 4);
        // The slot is captured by value: the loop variable is gone when the button is clicked.
        connect(choose, &QPushButton::clicked, this, [this, slot] { chooseSlot(int(slot)); });
    }
    layout->addSpacing(21);
    auto *downloadButton =
        AtLeast(WithId(new CXPButton(PickText(u"下载", u"DownLoad")), 1246), 120, 32);
    auto *downloadRow = new QHBoxLayout;
    downloadRow->addStretch();
    downloadRow->addWidget(downloadButton);
    downloadRow->addStretch();
    layout->addLayout(downloadRow);
    connect(downloadButton, &QPushButton::clicked, this, &CDlgMultFlashDown::download);
}

// Cancelling empties the slot: the only way to clear one.
void CDlgMultFlashDown::chooseSlot(int slot) {
    paths_[size_t(slot)]->setText(ChoosePictureFile(this).value_or(QString()));
}

void CDlgMultFlashDown::download() {
    CloseNetworkConnection();
    std::array<std::u16string, kMultiLogoSlots> texts;
    for (size_t slot = 0; slot < texts.size(); ++slot) {
        // The edits are read here, on the window thread, because widgets must not be touched from
        // a worker. An empty slot goes along as an empty string and keeps its position.
        texts[slot] = paths_[slot]->text().toStdU16String();
    }
    // The pictures are decoded on the step's worker too: a large one takes a while.
    RunLongStep(this, [&texts](LongStep &step) {
        // The callables decode one path, send one block and pause the step. Capturing the texts by
        // reference relies on RunLongStep returning only when this work has ended.
        DownloadMultiLogo(texts,
                          {[](const std::u16string &path) {
                               return DecodePicture(QString::fromStdU16String(path));
                           },
                           SendBlock, [&step](int milliseconds) { step.Pause(milliseconds); }});
    });
    MessageBox::show(this, QString::fromStdU16String(StatusText()), QString(), QMessageBox::Ok,
                     QMessageBox::NoIcon);
    CloseNetworkConnection();
    RestAfterDownload(this);
}
