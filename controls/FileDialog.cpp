#include "controls/FileDialog.h"

#include <QFileDialog>

namespace {
bool testMode = false;
QString nextName;
QList<FileDialog::Request> requests;

QString answerInTestMode(FileDialog::Request request) {
    requests.append(std::move(request));
    QString name;
    name.swap(nextName);
    return name;
}
}  // namespace

QString FileDialog::getOpenFileName(QWidget *parent, const QString &caption,
                                    const QString &directory, const QString &filter) {
    if (testMode) {
        return answerInTestMode({caption, directory, filter, false});
    }
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}

QString FileDialog::getSaveFileName(QWidget *parent, const QString &caption,
                                    const QString &directory, const QString &filter) {
    if (testMode) {
        return answerInTestMode({caption, directory, filter, true});
    }
    return QFileDialog::getSaveFileName(parent, caption, directory, filter);
}

void FileDialog::setTestMode(bool on) {
    testMode = on;
}
void FileDialog::setNextFileName(const QString &name) {
    nextName = name;
}

QList<FileDialog::Request> FileDialog::takeRequests() {
    QList<Request> taken;
    taken.swap(requests);
    return taken;
}
