#include "app/CKORVEXApp.h"

#include "app/CKORVEXDlg.h"
#include "app/core/MainTexts.h"
#include "controls/MessageBox.h"
#include "link/Link.h"
#include "link/Settings.h"

#include <QCommandLineParser>

CKORVEXApp::CKORVEXApp(int &argc, char **argv) : application_(argc, argv) {
    QApplication::setApplicationName(QStringLiteral("korvex"));
    QApplication::setApplicationDisplayName(QString::fromUtf16(kWindowCaption));
    // The command line is read, but no option changes anything.
    QCommandLineParser parser;
    parser.parse(QApplication::arguments());
}

int CKORVEXApp::Run() {
    if (!StartSockets()) {
        MessageBox::show(nullptr, QString::fromUtf16(kSocketsFailed));
    }
    SetSettingsFolder(FindSettingsFolder(QApplication::applicationDirPath().toStdString()));
    CKORVEXDlg window;
    window.exec();
    return 0;
}
