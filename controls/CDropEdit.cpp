/*
 * Turns a dropped file into the box's text and keeps line ends intact between the caller and the
 * editor. The drag and drop handlers ask FirstDroppedFile whether the data starts with a local
 * file; if not, the base editor handles it. A dropped path goes through ResolveShortcut and
 * OpenDroppedFile to SetCrLfText, and only then is documentDropped emitted. CrLfText depends on
 * the pair of texts that SetCrLfText stored last.
 */
#include "controls/CDropEdit.h"

#include "link/Conversions.h"

#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <string>

namespace {
constexpr char kDesktopSuffix[] = ".desktop";

// A freedesktop link entry: [Desktop Entry] with Type=Link and URL=file:...
QString DesktopLinkTarget(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    bool inEntry = false;
    QString type;
    QString url;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            // Any other section header ends the entry, so a URL key in a later section is not
            // taken.
            inEntry = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inEntry) {
            continue;
        }
        // The first equals sign splits the line, so a URL that contains another one stays whole.
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0) {
            continue;
        }
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QStringLiteral("Type")) {
            type = value;
        } else if (key == QStringLiteral("URL")) {
            url = value;
        }
    }
    if (type != QStringLiteral("Link")) {
        return {};
    }
    const QUrl target(url);
    return target.isLocalFile() ? target.toLocalFile() : QString();
}
}  // namespace

CDropEdit::CDropEdit(QWidget *parent) : QPlainTextEdit(parent) {
    setAcceptDrops(true);
}

void CDropEdit::SetCrLfText(const QString &text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setPlainText(shown);
    setText_ = text;
    // Read back from the editor, not copied from shown, because the editor normalises text and
    // CrLfText compares against what toPlainText returns.
    shownText_ = toPlainText();
}

// The box shows a bare LF or CR as a line break like any other, so the text as it was
// put in is kept beside it: a file with Unix line ends is printed and saved as read.
QString CDropEdit::CrLfText() const {
    QString text = toPlainText();
    // Contents are compared, not edit history: an edit that is undone gives the original text
    // again. After a real change every line break becomes CR LF.
    if (text == shownText_) {
        return setText_;
    }
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

QString CDropEdit::ResolveShortcut(const QString &path) {
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        // A dangling link has no canonical path; its own path is returned and OpenDroppedFile then
        // ignores it.
        return target.isEmpty() ? path : target;
    }
    if (path.endsWith(QLatin1String(kDesktopSuffix)) && info.isFile()) {
        QString target = DesktopLinkTarget(path);
        if (!target.isEmpty()) {
            return target;
        }
    }
    return path;
}

std::optional<QString> CDropEdit::FirstDroppedFile(const QMimeData *data) {
    if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) {
        return std::nullopt;
    }
    const QUrl first = data->urls().first();
    if (!first.isLocalFile()) {
        return std::nullopt;
    }
    return first.toLocalFile();
}

void CDropEdit::dragEnterEvent(QDragEnterEvent *event) {
    if (FirstDroppedFile(event->mimeData())) {
        event->acceptProposedAction();
        return;
    }
    QPlainTextEdit::dragEnterEvent(event);
}

// Qt asks again while the drag moves, and the base editor would judge the data as text to insert,
// so files are accepted here as well.
void CDropEdit::dragMoveEvent(QDragMoveEvent *event) {
    if (FirstDroppedFile(event->mimeData())) {
        event->acceptProposedAction();
        return;
    }
    QPlainTextEdit::dragMoveEvent(event);
}

void CDropEdit::dropEvent(QDropEvent *event) {
    const auto dropped = FirstDroppedFile(event->mimeData());
    if (!dropped) {
        QPlainTextEdit::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    OpenDroppedFile(*dropped);
}

void CDropEdit::OpenDroppedFile(const QString &droppedPath) {
    const QString path = ResolveShortcut(droppedPath);
    if (path.isEmpty()) {
        return;
    }
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        return;
    }
    QFile file(path);
    // Up to here a failure leaves the box's text as it was and emits nothing.
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QByteArray bytes = file.readAll();
    const std::u16string text =
        FromCodePage(std::string_view(bytes.constData(), bytes.size()), kAnsiCodePage);
    SetCrLfText(QString::fromStdU16String(text));
    // Emitted last, so a directly connected slot already reads the new text; the path is the
    // resolved one.
    emit documentDropped(path);
}
