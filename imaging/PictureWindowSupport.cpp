#include "imaging/PictureWindowSupport.h"

#include "controls/MessageBox.h"
#include "imaging/commands/PictureTexts.h"
#include "link/Link.h"
#include "link/StatusText.h"

#include <QLineEdit>
#include <QThread>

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
    SetStatusText(Pick(chinese, english));
    MessageBox::show(window, QString::fromStdU16String(StatusText()), QString(), QMessageBox::Ok,
                     withIcon ? QMessageBox::Information : QMessageBox::NoIcon);
}

void SendStoredImagePrint(const Block &printBlock, bool cut) {
    if (!SendBlock(printBlock)) {
        return;
    }
    SendBlock(FeedAfterPrintBlock());
    if (cut) {
        SendBlock(CutAfterPrintBlock());
    }
    SetStatusText(Pick(kPrintSentChinese, kPrintSentEnglish));
}
