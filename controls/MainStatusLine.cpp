/*
 * Keeps a guarded pointer to the registered edit and sets its text directly on the edit's own
 * thread, or through that thread's event loop from another.
 */
#include "controls/MainStatusLine.h"

#include "link/StatusText.h"

#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <mutex>

namespace {
std::mutex lineMutex;
QPointer<QLineEdit> line;
}  // namespace

void RegisterMainStatusLine(QLineEdit *edit) {
    std::lock_guard lock(lineMutex);
    line = edit;
}

void ShowInMainStatusLine(const QString &text) {
    std::lock_guard lock(lineMutex);
    QLineEdit *edit = line.data();
    if (edit == nullptr) {
        return;
    }
    if (QThread::currentThread() == edit->thread()) {
        edit->setText(text);
        return;
    }
    // The edit is also the call's context, so Qt drops the call if the edit is destroyed first.
    QMetaObject::invokeMethod(
        edit, [edit, text] { edit->setText(text); }, Qt::QueuedConnection);
}

void ShowStatusTextInMainStatusLine() {
    ShowInMainStatusLine(QString::fromStdU16String(StatusText()));
}
