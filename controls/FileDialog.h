#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Every file dialog of the program goes through here. The dialog is Qt's own (never the
// desktop's), the same on every desktop: its filters keep their texts, and a pattern "*.*"
// shows every file, names without a dot too. In test mode no dialog is shown: the name
// set next is the answer (empty means the user cancelled), and the caption and filter of
// each request are recorded.
class FileDialog {
  public:
    static QString getOpenFileName(QWidget *parent, const QString &caption,
                                   const QString &directory, const QString &filter);
    // A name typed without an extension gets defaultSuffix (when given) before the dialog
    // looks whether the file exists, so that it asks before replacing it.
    static QString getSaveFileName(QWidget *parent, const QString &caption,
                                   const QString &directory, const QString &filter,
                                   const QString &defaultSuffix = QString());

    static void setTestMode(bool on);
    static void setNextFileName(const QString &name);
    struct Request {
        QString caption;
        QString directory;
        QString filter;
        bool save = false;
        QString defaultSuffix;
    };
    static QList<Request> takeRequests();
};

// The filters as the dialog takes them: each keeps its text, and its patterns follow in
// a part of their own that the dialog does not show, with "*.*" (a name with a dot, on
// this system) as "*".
QStringList DialogNameFilters(const QString &filter);
