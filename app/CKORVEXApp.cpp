#include "app/CKORVEXApp.h"

#include "app/CKORVEXDlg.h"
#include "app/StartFont.h"
#include "app/core/MainTexts.h"
#include "controls/HanFont.h"
#include "controls/KorvexStyle.h"
#include "controls/MessageBox.h"
#include "link/Link.h"
#include "link/Settings.h"

#include <QCommandLineParser>

CKORVEXApp::CKORVEXApp(int &argc, char **argv) : application_(argc, argv) {
    QApplication::setApplicationName(QStringLiteral("korvex"));
    QApplication::setApplicationDisplayName(QString::fromUtf16(kWindowCaption));
    QApplication::setStyle(new KorvexStyle);
    // The fonts of what the start draws: the main window's, and the default of the others.
    if (!UseHanFont({QApplication::font(), CKORVEXDlg::WindowFont()})) {
        qWarning("korvex: the program's Chinese font could not be added; the system's draws");
    }
    // The command line is read, but no option changes anything.
    QCommandLineParser parser;
    parser.parse(QApplication::arguments());
}

int CKORVEXApp::Run() {
    if (!StartSockets()) {
        MessageBox::show(nullptr, QString::fromUtf16(kSocketsFailed));
    }
    // A Printer.ini shipped beside a read-only executable gives the defaults.
    const std::string executableFolder = QApplication::applicationDirPath().toStdString();
    SetSettingsFolder(FindSettingsFolder(executableFolder), executableFolder);
    UseWindowFontUntilFirstPaint(CKORVEXDlg::WindowFont());
    CKORVEXDlg window;
    window.exec();
    return 0;
}
