#pragma once

#include <QPlainTextEdit>
#include <QString>

#include <optional>

// The multi-line content box of the main window. A file dragged from the desktop and
// dropped on it becomes the current text document: the box shows the file, decoded as
// the ANSI code page up to its first 00 byte, and documentDropped tells the owner the
// path. A symbolic link or a .desktop file of type Link is followed to its target;
// folders and anything that cannot be read are ignored.
//
// The box holds line breaks the way the printer paths expect them: SetCrLfText takes a
// text with CR LF breaks, CrLfText gives every line break back as CR LF. A text put in
// comes back exactly as it was, bare LF and CR included, until the box is edited.
class CDropEdit : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit CDropEdit(QWidget *parent = nullptr);

    void SetCrLfText(const QString &text);
    QString CrLfText() const;

    // The file a dropped path stands for: the target of a symbolic link or of a link
    // .desktop entry with a file: URL, otherwise the path itself.
    static QString ResolveShortcut(const QString &path);

  signals:
    void documentDropped(const QString &path);

  protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

  private:
    static std::optional<QString> FirstDroppedFile(const QMimeData *data);
    void OpenDroppedFile(const QString &droppedPath);

    // The text last put in, and what the box showed for it.
    QString setText_;
    QString shownText_;
};
