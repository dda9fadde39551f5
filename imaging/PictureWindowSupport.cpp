#include "imaging/PictureWindowSupport.h"

#include "controls/MessageBox.h"
#include "imaging/PicturePreview.h"
#include "imaging/core/PictureProblems.h"
#include "imaging/core/PictureTexts.h"
#include "link/Link.h"
#include "link/StatusText.h"

#include <QLineEdit>
#include <QThread>
#include <QWidget>

#include <mutex>

void CloseNetworkConnection() {
    std::lock_guard lock(LinkMutex());
    CloseLinkSocket(Link().printerSocket);
}

void Pause(int milliseconds) {
    QThread::msleep(unsigned(milliseconds));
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
    SetStatusText(message);
    MessageBox::show(window, QString::fromStdU16String(StatusText()), QString(), QMessageBox::Ok,
                     withIcon ? QMessageBox::Information : QMessageBox::NoIcon);
}

void SendStoredImagePrint(const Block &printBlock, bool cut, QLineEdit *statusEdit) {
    PrintStoredImage(printBlock, cut, SendBlock);
    ShowStatusText(statusEdit);
    Pause(100);
}

void SendPictureFile(QWidget *window, const QString &path,
                     const std::function<void(const DecodedPicture &picture)> &send) {
    CloseNetworkConnection();
    if (path.isEmpty()) {
        ReportInBox(window, kOpenBitmapChinese, kOpenBitmapEnglish, true);
    } else if (const DecodeResult decoded = DecodePicture(path); decoded.ok()) {
        send(decoded.picture);
    } else {
        ReportInBox(window, PictureRefusalText(decoded), true);
    }
    CloseNetworkConnection();
    Pause(700);
}

void SendPictureBlock(QWidget *window, QLineEdit *statusEdit, const std::optional<Block> &block) {
    if (block) {
        SendBlock(*block);
        Pause(200);
        ShowStatusText(statusEdit);
    } else {
        ReportInBox(window, kTooLargeChinese, kTooLargeEnglish, true);
    }
}

void ChooseSamplePicture(QWidget *window, PicturePreviewBox *preview, QLineEdit *statusEdit,
                         QString &picturePath) {
    auto path = ChoosePictureFile(window, PictureSampleFolder());
    if (!path) {
        return;
    }
    picturePath = *path;
    LoadPicturePreview(window, preview, statusEdit, picturePath, true);
    window->update();
}

void SendClearBlock(const Block &block, QLineEdit *statusEdit) {
    if (SendBlock(block)) {
        SetStatusText(Pick(kClearSuccessChinese, kClearSuccessEnglish));
    } else {
        SetStatusText(Pick(kClearFailureChinese, kClearFailureEnglish));
    }
    ShowStatusText(statusEdit);
}
