/*
 * Carries out the sends of the picture windows and reports their outcome. Messages pass through
 * StatusText, which the link layer and these functions share, and ShowStatusText copies it to the
 * status line. Sends and pauses run inside a LongStep, which hands work on the controls back to
 * the window's thread.
 */
#include "imaging/PictureWindowSupport.h"

#include "controls/LongStep.h"
#include "controls/MessageBox.h"
#include "imaging/PicturePreview.h"
#include "imaging/core/PictureProblems.h"
#include "imaging/core/PictureTexts.h"
#include "link/Link.h"
#include "link/StatusText.h"

#include <QLineEdit>
#include <QWidget>

namespace {
// Milliseconds. A picture that is sent rests 200 + 700 in SendPictureFile, a refused one just 700.
constexpr int kRestAfterPrint = 100;
constexpr int kRestBeforeStatus = 200;
constexpr int kRestAfterDownload = 700;
}  // namespace

void CloseNetworkConnection() {
    ClosePort(PortKind::NET);
}

bool SendBlock(const Block &block) {
    return SendToPrinter(block.data(), int32_t(block.size()));
}

QString PickText(const char16_t *chinese, const char16_t *english) {
    return QString::fromUtf16(Pick(chinese, english));
}

void ShowStatusText(QLineEdit *statusEdit) {
    statusEdit->setText(QString::fromStdU16String(StatusText()));
}

void ReportInBox(QWidget *window, const char16_t *chinese, const char16_t *english, bool withIcon) {
    ReportInBox(window, Pick(chinese, english), withIcon);
}

void ReportInBox(QWidget *window, const std::u16string &message, bool withIcon) {
    // Stored before the box opens, because the box takes its text from StatusText.
    SetStatusText(message);
    MessageBox::show(window, QString::fromStdU16String(StatusText()), QString(), QMessageBox::Ok,
                     withIcon ? QMessageBox::Information : QMessageBox::NoIcon);
}

void SendStoredImagePrint(const Block &printBlock, bool cut, QLineEdit *statusEdit) {
    RunLongStep(statusEdit->window(), [&](LongStep &step) {
        PrintStoredImage(printBlock, cut, SendBlock);
        step.OnWindowThread([statusEdit] { ShowStatusText(statusEdit); });
        step.Pause(kRestAfterPrint);
    });
}

void SendPictureFile(QWidget *window, QLineEdit *statusEdit, const QString &path,
                     const std::function<PictureBlock(const DecodedPicture &picture)> &build) {
    CloseNetworkConnection();
    // Stays empty on each refusal below; that alone tells the long step to skip the send.
    std::optional<Block> block;
    if (path.isEmpty()) {
        ReportInBox(window, kOpenBitmapChinese, kOpenBitmapEnglish, true);
    } else if (const DecodeResult decoded = DecodePicture(path); !decoded.ok()) {
        ReportInBox(window, PictureRefusalText(decoded), true);
    } else if (PictureBlock built = build(decoded.picture); !built.block) {
        ReportInBox(window, built.refusalChinese, built.refusalEnglish, true);
    } else {
        block = std::move(built.block);
    }
    // Runs after a refusal too, so the closing and the rest happen either way. The work refers to
    // the local block, so RunLongStep must finish it before returning.
    RunLongStep(window, [&](LongStep &step) {
        if (block) {
            SendBlock(*block);
            step.Pause(kRestBeforeStatus);
            step.OnWindowThread([statusEdit] { ShowStatusText(statusEdit); });
        }
        CloseNetworkConnection();
        step.Pause(kRestAfterDownload);
    });
}

void ChooseSamplePicture(QWidget *window, PicturePreviewBox *preview, QLineEdit *statusEdit,
                         QString &picturePath) {
    auto path = ChoosePictureFile(window, PictureSampleFolder());
    if (!path) {
        return;
    }
    // Set before the preview loads and kept if that fails: the preview reads only BMP files, while
    // DecodePicture accepts other formats for sending.
    picturePath = *path;
    LoadPicturePreview(window, preview, statusEdit, picturePath, true);
    window->update();
}

void SendClearBlock(const Block &block, QLineEdit *statusEdit) {
    if (SendInLongStep(statusEdit->window(), block)) {
        // Replaces whatever the send left in StatusText, so the line speaks of the clearing.
        SetStatusText(Pick(kClearSuccessChinese, kClearSuccessEnglish));
    } else {
        SetStatusText(Pick(kClearFailureChinese, kClearFailureEnglish));
    }
    ShowStatusText(statusEdit);
}

void RestAfterDownload(QWidget *window) {
    RunLongStep(window, [](LongStep &step) { step.Pause(kRestAfterDownload); });
}
