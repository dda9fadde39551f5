// Works an installed korvex from inside, for the package check: opens the logo window
// (its default picture must come from the installed samples), the QR window through the
// advanced settings (the encoder library must load and draw a preview), looks for the lamp
// pictures where the program looks, prints the test text, then closes the main window as
// its close box does. Every finding goes to the file KORVEX_INSTALL_CHECK_REPORT names,
// one line each, "ok ..." or "FAIL ...", ending with "done"; a message box counts as a
// failure and is answered.
#include "link/ProgramFiles.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <unistd.h>

#include <chrono>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStepLimit = std::chrono::seconds(30);
constexpr int kTickMs = 100;

QStringList findings;
bool finished = false;

// Written anew with every finding, so that what happens while the program ends counts too.
void WriteReport() {
    QFile report(qEnvironmentVariable("KORVEX_INSTALL_CHECK_REPORT"));
    if (report.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QStringList lines = findings;
        if (finished) {
            lines << QStringLiteral("done");
        }
        report.write((lines.join('\n') + '\n').toUtf8());
    }
}

void Note(bool ok, const QString &what) {
    findings << (ok ? QStringLiteral("ok ") : QStringLiteral("FAIL ")) + what;
    WriteReport();
}

QWidget *MainWindow() {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->findChild<QAbstractButton *>(QStringLiteral("1031"))) {
            return widget;
        }
    }
    return nullptr;
}

// The modal window of that class now on top, if it is.
QWidget *Modal(const char *className) {
    QWidget *modal = QApplication::activeModalWidget();
    return modal != nullptr && modal->isVisible() && modal->inherits(className) ? modal : nullptr;
}

// The main window is modal itself: nothing else is open when it is the modal one on top.
bool OnlyTheMainWindow() {
    QWidget *modal = QApplication::activeModalWidget();
    return modal == nullptr || modal == MainWindow();
}

QString TextOf(QWidget *window, const char *id) {
    auto *edit = window->findChild<QLineEdit *>(QString::fromLatin1(id));
    return edit != nullptr ? edit->text() : QStringLiteral("(no control %1)").arg(id);
}

void Click(QWidget *window, const char *id) {
    if (auto *button = window->findChild<QAbstractButton *>(QString::fromLatin1(id))) {
        // Later, so that a modal window it opens runs its loop outside this tick.
        QTimer::singleShot(0, button, &QAbstractButton::click);
    } else {
        Note(false, QStringLiteral("no button %1").arg(id));
    }
}

// One step waits until its condition can be judged and returns true when it is done.
struct Step {
    const char *name;
    std::function<bool()> run;
};

std::vector<Step> Steps() {
    return {
        {"main window", [] { return MainWindow() != nullptr; }},
        {"open the logo window",
         [] {
             for (QAction *action :
                  MainWindow()->findChildren<QAction *>(QStringLiteral("32800"))) {
                 QTimer::singleShot(0, action, &QAction::trigger);
                 return true;
             }
             Note(false, QStringLiteral("no logo menu command 32800"));
             return true;
         }},
        {"default picture",
         [] {
             QWidget *logo = Modal("CLogoDialog");
             if (logo == nullptr) {
                 return false;
             }
             const QString path = TextOf(logo, "1019");
             Note(path.endsWith(QStringLiteral("/share/korvex/myTitle/bitmap11.bmp")),
                  QStringLiteral("default picture %1").arg(path));
             const QString status = TextOf(logo, "1107");
             Note(status.contains(QString::fromUtf16(u"Width：256")),
                  QStringLiteral("default picture loaded: %1").arg(status));
             logo->close();
             return true;
         }},
        {"open the advanced settings",
         [] {
             if (!OnlyTheMainWindow()) {
                 return false;
             }
             Click(MainWindow(), "1030");
             return true;
         }},
        {"open the QR window",
         [] {
             QWidget *advanced = Modal("CCAdvencedDialog");
             if (advanced == nullptr) {
                 return false;
             }
             Click(advanced, "1026");
             return true;
         }},
        {"QR preview",
         [] {
             QWidget *qr = Modal("CBarCodeDialog");
             if (qr == nullptr) {
                 return false;
             }
             auto *preview = qr->findChild<QLabel *>(QStringLiteral("1176"));
             Note(preview != nullptr && !preview->pixmap().isNull(),
                  QStringLiteral("encoder library drew the QR preview"));
             qr->close();
             return true;
         }},
        {"close the advanced settings",
         [] {
             QWidget *advanced = Modal("CCAdvencedDialog");
             if (advanced == nullptr) {
                 return false;
             }
             advanced->close();
             return true;
         }},
        {"lamp pictures",
         [] {
             if (!OnlyTheMainWindow()) {
                 return false;
             }
             for (const char *lamp :
                  {"Bmp_Led/Red.bmp", "Bmp_Led/Green.bmp", "Bmp_Led/Black.bmp"}) {
                 const QString path = QString::fromStdString(ProgramDataPath(lamp));
                 Note(path.contains(QStringLiteral("/share/korvex/")) && !QImage(path).isNull(),
                      QStringLiteral("lamp %1").arg(path));
             }
             return true;
         }},
        {"print the test text",
         [] {
             Click(MainWindow(), "1031");
             return true;
         }},
        {"printed",
         [] {
             const QString status = TextOf(MainWindow(), "1105");
             if (!status.startsWith(QStringLiteral("Network send data successfully"))) {
                 return false;
             }
             Note(true, QStringLiteral("test text sent: %1").arg(status));
             return true;
         }},
        {"close",
         [] {
             finished = true;
             WriteReport();
             MainWindow()->close();
             return true;
         }},
    };
}

void Drive() {
    static const std::vector<Step> steps = Steps();
    static size_t next = 0;
    static Clock::time_point started = Clock::now();
    static bool busy = false;
    auto *timer = new QTimer(QApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [] {
        if (busy) {
            return;
        }
        busy = true;
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            Note(false, QStringLiteral("message box: %1").arg(box->text()));
            box->done(QMessageBox::Ok);
        } else if (next < steps.size()) {
            if (steps[next].run()) {
                ++next;
                started = Clock::now();
            } else if (Clock::now() - started > kStepLimit) {
                Note(false, QStringLiteral("timed out at: %1").arg(steps[next].name));
                _exit(3);
            }
        }
        busy = false;
    });
    timer->start(kTickMs);
}

void Start() {
    if (!qEnvironmentVariableIsEmpty("KORVEX_INSTALL_CHECK_REPORT")) {
        QTimer::singleShot(0, Drive);
    }
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(Start)
