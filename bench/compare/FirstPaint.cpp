// bench_first_paint main|bare START_NS: the time from START_NS (the wall clock in
// nanoseconds, as `date +%s%N` gives it just before the start) until a window has been
// painted for the first time, the peak memory by then, and when the application object
// was made and the window shown (all in ms from the start):
//   first_paint_ms 57.3 peak_rss_kib 36200 application_ms 20.1 shown_ms 41.0
// "main" starts the program's main window the way the program does; "bare" shows the
// baseline: a plain Qt dialog of the same size with three labels of text in the
// application's default font, so that the font machinery starts in it as well.
#include "app/CKORVEXApp.h"
#include "app/WindowOpeners.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

int64_t startNs = 0;

int64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

double SinceStartMs() {
    return double(NowNs() - startNs) / 1e6;
}

double applicationMs = 0;  // the application object made
double shownMs = 0;        // the window made and about to be shown

[[noreturn]] void ReportAndEnd() {
    const double paintedMs = SinceStartMs();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("first_paint_ms %.1f peak_rss_kib %ld application_ms %.1f shown_ms %.1f\n",
                paintedMs, usage.ru_maxrss, applicationMs, shownMs);
    std::fflush(stdout);
    // Nothing of closing the window (settings written, ports closed) is done or timed.
    _exit(0);
}

// The first paint event starts a paint pass over the whole window; a zero timer runs
// when the pass is over.
class FirstPaint : public QObject {
  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show && shownMs == 0 && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow()) {
            shownMs = SinceStartMs();
        }
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QTimer::singleShot(0, [] { ReportAndEnd(); });
        }
        return false;
    }

  private:
    bool seen_ = false;
};

// About the size of the main window at its usual font.
constexpr int kBareWidth = 684;
constexpr int kBareHeight = 508;

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3 || (std::strcmp(argv[1], "main") != 0 && std::strcmp(argv[1], "bare") != 0)) {
        std::fprintf(stderr, "usage: bench_first_paint main|bare START_NS\n");
        return 2;
    }
    startNs = std::strtoll(argv[2], nullptr, 10);
    int qtArgc = 1;
    FirstPaint firstPaint;
    if (std::strcmp(argv[1], "main") == 0) {
        CKORVEXApp app(qtArgc, argv);
        applicationMs = SinceStartMs();
        RegisterWindowOpeners();
        qApp->installEventFilter(&firstPaint);
        return app.Run();
    }
    QApplication app(qtArgc, argv);
    applicationMs = SinceStartMs();
    app.installEventFilter(&firstPaint);
    QDialog window;
    auto *texts = new QVBoxLayout(&window);
    for (const char *text : {"Port", "Model", "Print a test page"}) {
        texts->addWidget(new QLabel(QString::fromLatin1(text), &window));
    }
    window.resize(kBareWidth, kBareHeight);
    window.show();
    return app.exec();
}
