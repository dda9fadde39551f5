#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Every file dialog of the program goes through here. In test mode no dialog is shown:
// the name set next is the answer (empty means the user cancelled), and the caption and
// filter of each request are recorded.
class FileDialog {
  public:
    static QString getOpenFileName(QWidget *parent, const QString &caption,
                                   const QString &directory, const QString &filter);
    static QString getSaveFileName(QWidget *parent, const QString &caption,
                                   const QString &directory, const QString &filter);

    static void setTestMode(bool on);
    static void setNextFileName(const QString &name);
    struct Request {
        QString caption;
        QString directory;
        QString filter;
        bool save = false;
    };
    static QList<Request> takeRequests();
};
