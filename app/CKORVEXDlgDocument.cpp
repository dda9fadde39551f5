// The content box as a text document: New, Open, Save, Save As, Close, Select all and a
// dropped file.
#include "app/CKORVEXDlg.h"

#include "controls/CDropEdit.h"
#include "controls/FileDialog.h"
#include "controls/MessageBox.h"
#include "link/Conversions.h"
#include "link/ProgramState.h"
#include "link/StatusText.h"

#include <QAction>
#include <QFile>

namespace {
// The filters "Text Files(*.txt)" and "All Files(*.*)", their patterns in the brackets.
const QString kTextFilter = QStringLiteral("Text Files(*.txt);;All Files(*.*)");
constexpr char16_t kOpenTitle[] = u"打开文件";
constexpr char16_t kSaveTitle[] = u"保存";
constexpr char16_t kSaveAsTitle[] = u"另存为";
// OnClose puts these two texts back after OnOpen has shown a path in them; the tab separates the
// shortcut's text from the label.
constexpr char16_t kSaveItem[] = u"保存(&S)\tCtrl+S";
constexpr char16_t kCloseItem[] = u"关闭";
constexpr char16_t kCannotOpenZh[] = u"无法打开文件: ";
constexpr char16_t kCannotOpenEn[] = u"The file could not be opened: ";
constexpr char16_t kCannotWriteZh[] = u"无法写入文件: ";
constexpr char16_t kCannotWriteEn[] = u"The file could not be written: ";
// The save dialogs' default extension, added to a name chosen without one.
const QString kDefaultExtension = QStringLiteral("txt");
}  // namespace

void CKORVEXDlg::OnNew() {
    state_.content.clear();
    WriteControls();
}

void CKORVEXDlg::OnOpen() {
    const QString chosen =
        FileDialog::getOpenFileName(this, QString::fromUtf16(kOpenTitle), QString(), kTextFilter);
    if (!chosen.isEmpty()) {
        documentPath_ = chosen;
        QFile file(chosen);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            // The bytes are decoded with the same code page that WriteDocument encodes with.
            // Passing the size explicitly keeps text that follows a zero byte.
            state_.content = QString::fromStdU16String(
                FromCodePage(std::string_view(bytes.constData(), bytes.size()), kAnsiCodePage));
            SetLastFilePath(chosen.toStdU16String());
            WriteControls();
        } else {
            MessageBox::show(this, QString::fromUtf16(Pick(kCannotOpenZh, kCannotOpenEn)) + chosen,
                             QString(), QMessageBox::Ok, QMessageBox::Warning);
        }
    }
    if (QAction *save = MenuAction(32795)) {
        save->setText(QStringLiteral("保存 (%1)").arg(documentPath_));
    }
    if (QAction *close = MenuAction(32804)) {
        close->setText(QStringLiteral("关闭 (%1)").arg(documentPath_));
    }
}

// Writes state_.content, not the control's text, so both save handlers call ReadControls first.
// The file is not opened in text mode, so the CR LF line breaks go out unchanged.
bool CKORVEXDlg::WriteDocument(const QString &path) {
    const std::string bytes = ToCodePage(state_.content.toStdU16String(), kAnsiCodePage);
    QFile file(path);
    // The chain stops at the first failure. A short write, say 100 of 200 bytes, counts as one,
    // and flush() brings out errors that buffering would otherwise hide until the file closes.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                         file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                             static_cast<qint64>(bytes.size()) &&
                         file.flush();
    if (!written) {
        MessageBox::show(this, QString::fromUtf16(Pick(kCannotWriteZh, kCannotWriteEn)) + path,
                         QString(), QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    // Reached only after a complete write, so a failed save leaves the last file path as it was.
    SetLastFilePath(path.toStdU16String());
    return true;
}

void CKORVEXDlg::OnSave() {
    ReadControls();
    // A document with a path is written back without asking; otherwise a name is asked for, and an
    // empty one, from a cancelled dialog, writes nothing.
    if (!documentPath_.isEmpty()) {
        WriteDocument(documentPath_);
        return;
    }
    const QString chosen = FileDialog::getSaveFileName(this, QString::fromUtf16(kSaveTitle),
                                                       QString(), kTextFilter, kDefaultExtension);
    if (!chosen.isEmpty()) {
        WriteDocument(chosen);
    }
}

// Asks for a name even when a document is open, which is the difference from OnSave.
void CKORVEXDlg::OnSaveAs() {
    ReadControls();
    const QString chosen = FileDialog::getSaveFileName(this, QString::fromUtf16(kSaveAsTitle),
                                                       QString(), kTextFilter, kDefaultExtension);
    if (!chosen.isEmpty()) {
        WriteDocument(chosen);
    }
}

void CKORVEXDlg::OnClose() {
    // With no document open nothing happens, so text typed into the box without a file stays
    // there.
    if (documentPath_.isEmpty()) {
        return;
    }
    documentPath_.clear();
    state_.content.clear();
    WriteControls();
    // The result is tested because the lookup can come back without an action.
    if (QAction *save = MenuAction(32795)) {
        save->setText(QString::fromUtf16(kSaveItem));
    }
    if (QAction *close = MenuAction(32804)) {
        close->setText(QString::fromUtf16(kCloseItem));
    }
}

void CKORVEXDlg::OnSelectAll() {
    content_->selectAll();
    // Selecting everything moves the cursor to the end, so the box scrolls to the end of the text.
    content_->ensureCursorVisible();
}

// Records the path and does not load the text itself. From here on OnSave writes to the dropped
// file without asking for a name.
void CKORVEXDlg::OnDocumentDropped(const QString &path) {
    documentPath_ = path;
    SetLastFilePath(path.toStdU16String());
}
