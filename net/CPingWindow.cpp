/*
 * Runs a ping to one address in a child process and shows its output as it comes. The caller
 * constructs the window and then calls Start, which launches the process and sets a notifier on
 * its output; OnOutput appends what arrives until the end is seen. The stop button interrupts the
 * process and arms a time limit, after which End is called on it. Both ways lead to OnEnded, while
 * closing the window ends the process without it.
 */
#include "net/CPingWindow.h"

#include "controls/CXPButton.h"
#include "link/Settings.h"
#include "link/StatusText.h"
#include "net/core/NetworkPanel.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cstring>

namespace {
// A ping left running for a day keeps its last lines only.
constexpr int kKeptLines = 5000;
constexpr int kStopLimitMilliseconds = 2000;

QString Text(const char16_t *chinese, const char16_t *english) {
    return QString::fromStdU16String(Pick(chinese, english));
}
}  // namespace

CPingWindow::CPingWindow(QWidget *parent, uint32_t address)
    : KorvexDialog(parent), address_(address) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    setModal(false);
    setWindowTitle(QStringLiteral("Ping ") +
                   QString::fromStdU16String(FormatDottedAddress(address)));
    auto *layout = new QVBoxLayout(this);
    output_ = new QPlainTextEdit;
    output_->setObjectName(QStringLiteral("output"));
    output_->setReadOnly(true);
    output_->setMaximumBlockCount(kKeptLines);
    output_->setMinimumSize(520, 300);
    output_->setFont(QFont(QStringLiteral("Monospace")));
    stop_ = new CXPButton(Text(u"停止", u"Stop"));
    stop_->setObjectName(QStringLiteral("stop"));
    layout->addWidget(output_);
    layout->addWidget(stop_, 0, Qt::AlignRight);
    connect(stop_, &QPushButton::clicked, this, &CPingWindow::OnStop);
    stopLimit_.setSingleShot(true);
    connect(&stopLimit_, &QTimer::timeout, this, [this] {
        StopWatching();
        process_.End(std::chrono::milliseconds(0));
        OnEnded();
    });
}

// Deleted here rather than as a child in the QObject destructor, because process_, whose
// descriptor it watches, is destroyed before that.
CPingWindow::~CPingWindow() {
    delete notifier_;
}

bool CPingWindow::Start(QString &failure) {
    const LaunchRequest request = PingRequest(address_);
    int error = 0;
    if (!process_.Start(request, error)) {
        failure = Text(u"无法启动 %1：%2", u"Could not start %1: %2")
                      .arg(QString::fromStdString(request.program),
                           QString::fromLocal8Bit(std::strerror(error)));
        return false;
    }
    notifier_ = new QSocketNotifier(process_.outputFd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &CPingWindow::OnOutput);
    return true;
}

void CPingWindow::OnOutput() {
    bool ended = false;
    const std::string text = process_.ReadOutput(ended);
    if (!text.empty()) {
        // The text goes in at the cursor, which a click of the user may have moved.
        output_->moveCursor(QTextCursor::End);
        const QString shown = decoder_(QByteArrayView(text.data(), qsizetype(text.size())));
        output_->insertPlainText(shown);
        output_->verticalScrollBar()->setValue(output_->verticalScrollBar()->maximum());
    }
    if (ended) {
        OnEnded();
    }
}

void CPingWindow::OnStop() {
    process_.Interrupt();
    // The notifier stays on during the limit, so what the process still prints after the interrupt
    // is shown.
    stopLimit_.start(kStopLimitMilliseconds);
}

void CPingWindow::OnEnded() {
    // Keeps the limit from firing after a normal end and adding the closing line twice.
    stopLimit_.stop();
    StopWatching();
    stop_->setEnabled(false);
    output_->moveCursor(QTextCursor::End);
    // The last block is empty when the output ended in a newline; only an unfinished line needs
    // one before the closing text.
    if (!output_->document()->lastBlock().text().isEmpty()) {
        output_->insertPlainText(QStringLiteral("\n"));
    }
    output_->insertPlainText(Text(u"ping 已结束。", u"ping has ended."));
}

// The notifier may be the one whose signal is being handled, so it goes later.
void CPingWindow::StopWatching() {
    // Already null on a repeated call, as when the time limit stops the watching and OnEnded does
    // so again.
    if (notifier_ != nullptr) {
        notifier_->setEnabled(false);
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
}

void CPingWindow::closeEvent(QCloseEvent *event) {
    StopWatching();
    process_.End(std::chrono::seconds(1));
    KorvexDialog::closeEvent(event);
}
