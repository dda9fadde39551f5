/*
 * Shows the progress of a running step and passes on the user's wish to stop it. A timer calls
 * refresh, which picks the progress to show and hands it to display for the text and the bar. The
 * button, Escape and the close box all lead to cancel, which asks for the end but leaves the
 * window open; whoever made it deletes it. The control is held by reference and must outlive the
 * window.
 */
#include "controls/ProgressWindow.h"

#include "link/SendControl.h"
#include "link/SendProgressText.h"
#include "link/StatusText.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

namespace {
constexpr int kRefreshMilliseconds = 100;

QString Text(const char16_t *chinese, const char16_t *english) {
    return QString::fromUtf16(Pick(chinese, english));
}
}  // namespace

ProgressWindow::ProgressWindow(QWidget *parent, SendControl &control)
    : QDialog(parent), control_(control) {
    setObjectName(QStringLiteral("progressWindow"));
    setWindowTitle(parent != nullptr ? parent->window()->windowTitle() : QString());
    setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(this);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("progressText"));
    // Room for 50 letters, so that short texts do not make the window narrow: at 7 pixels each,
    // 350 pixels.
    text_->setMinimumWidth(text_->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 50);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("progressBar"));
    bar_->setTextVisible(false);
    cancel_ = new QPushButton(Text(u"取消", u"Cancel"), this);
    cancel_->setObjectName(QStringLiteral("progressCancel"));
    layout->addWidget(text_);
    layout->addWidget(bar_);
    layout->addWidget(cancel_, 0, Qt::AlignRight);
    connect(cancel_, &QPushButton::clicked, this, &ProgressWindow::cancel);
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &ProgressWindow::refresh);
    timer->start(kRefreshMilliseconds);
    // Fills the text and bar at once, not at the first timer tick 100 ms later.
    refresh();
}

void ProgressWindow::refresh() {
    // The step's own work first; else the send of another thread it waits for.
    std::optional<SendProgress> progress = control_.Progress();
    if (!progress) {
        progress = CurrentSendProgress();
    }
    display(progress ? &*progress : nullptr);
}

void ProgressWindow::display(const SendProgress *progress) {
    text_->setText(QString::fromStdU16String(SendProgressText(progress)));
    if (progress != nullptr && progress->stage == SendProgress::Stage::Sending &&
        progress->total > 0) {
        // The bar counts in ints; a block holds at most 2^31 - 1 bytes.
        bar_->setRange(0, int(std::min<int64_t>(progress->total, std::numeric_limits<int>::max())));
        bar_->setValue(int(std::min(progress->sent, progress->total)));
    } else {
        bar_->setRange(0, 0);  // busy, without a measure
    }
}

void ProgressWindow::cancel() {
    cancel_->setEnabled(false);
    // The first call stops the step's own work, the second the send going on now, which may belong
    // to another thread.
    control_.Cancel();
    CancelCurrentSend();
}

void ProgressWindow::keyPressEvent(QKeyEvent *event) {
    // Handled here because QDialog would take Escape as reject and hide the window while the step
    // still runs.
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The window goes when its step has ended; its close box asks for the end.
void ProgressWindow::closeEvent(QCloseEvent *event) {
    cancel();
    // An ignored close event keeps the window open until the step has really ended.
    event->ignore();
}
