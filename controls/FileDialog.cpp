/*
 * Asks for a file name through a Qt dialog, or answers from a prepared name in test mode. Both
 * public calls check testMode first, so no dialog object is created then. Otherwise they set up
 * the dialog, convert the filters with DialogNameFilters and hand over to run. The test state is
 * shared by the whole process and lasts until it is changed or taken.
 */
#include "controls/FileDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
bool testMode = false;
QString nextName;
QList<FileDialog::Request> requests;

QString answerInTestMode(FileDialog::Request request) {
    QString name;
    // The swap uses the name up: a second request without a new setNextFileName gets an empty
    // name, which reads as cancelled.
    name.swap(nextName);
    // As the dialog does: the suffix goes onto a name that has none.
    if (!name.isEmpty() && !request.defaultSuffix.isEmpty() &&
        !QFileInfo(name).fileName().contains(QLatin1Char('.'))) {
        // Only the last path part was searched for a dot, so /tmp/v1.2/label with suffix txt
        // becomes /tmp/v1.2/label.txt.
        name += QLatin1Char('.') + request.defaultSuffix;
    }
    requests.append(std::move(request));
    return name;
}

QString run(QFileDialog &dialog) {
    dialog.setObjectName(QStringLiteral("fileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // This option hides the last parenthesised part of a filter, which is why DialogNameFilters
    // appends a second one.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    return dialog.selectedFiles().first();
}
}  // namespace

// "Text (*.txt;*.log)" becomes "Text (*.txt;*.log) (*.txt *.log)", and "All (*.*)" becomes "All
// (*.*) (*)". A filter without closing parentheses at its end passes unchanged.
QStringList DialogNameFilters(const QString &filter) {
    static const QRegularExpression patterns(QStringLiteral("\\(([^()]*)\\)$"));
    QStringList filters;
    for (const QString &one : filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = patterns.match(one);
        if (!match.hasMatch()) {
            filters << one;
            continue;
        }
        QStringList shown;
        for (const QString &pattern : match.captured(1).split(
                 QRegularExpression(QStringLiteral("[ ;]")), Qt::SkipEmptyParts)) {
            shown << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
        }
        filters << one + QStringLiteral(" (") + shown.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

QString FileDialog::getOpenFileName(QWidget *parent, const QString &caption,
                                    const QString &directory, const QString &filter) {
    if (testMode) {
        return answerInTestMode({caption, directory, filter, false, QString()});
    }
    QFileDialog dialog(parent, caption, directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(DialogNameFilters(filter));
    return run(dialog);
}

QString FileDialog::getSaveFileName(QWidget *parent, const QString &caption,
                                    const QString &directory, const QString &filter,
                                    const QString &defaultSuffix) {
    if (testMode) {
        return answerInTestMode({caption, directory, filter, true, defaultSuffix});
    }
    QFileDialog dialog(parent, caption, directory);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets the user type a name that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(DialogNameFilters(filter));
    dialog.setDefaultSuffix(defaultSuffix);
    return run(dialog);
}

// Switching the mode keeps a prepared name and the recorded requests.
void FileDialog::setTestMode(bool on) {
    testMode = on;
}
void FileDialog::setNextFileName(const QString &name) {
    nextName = name;
}

// Swapping empties the record, so each request is handed out once.
QList<FileDialog::Request> FileDialog::takeRequests() {
    QList<Request> taken;
    taken.swap(requests);
    return taken;
}
