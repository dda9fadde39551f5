/*
 * Shows the printer status reported by a background worker as lamps and a log of changes. Each
 * report leaves the worker's thread through WorkerView as the signal workerPainted and arrives in
 * showWorkerPaint on the window's thread, which sets the lamps and feeds the log. The buttons act
 * on one StatusMonitor: stop does not join the worker, while giveBack and endWorker do. The open
 * window is held in a single guarded pointer, which OpenOrRaise and CloseOpen share.
 */
#include "net/CNetMonitor.h"
#include "net/CNetMonitorIds.h"

#include "controls/MainStatusLine.h"
#include "link/ProgramFiles.h"
#include "net/core/MonitorLinkConnection.h"
#include "net/core/MonitorTexts.h"
#include "platform/Clock.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kLampSize = 28;
// The order must follow the values of LampPicture (red, green, black), because paintLamps uses
// that value as the index into the loaded pictures.
constexpr std::array<const char *, 3> kPictureFiles = {"Bmp_Led/Red.bmp", "Bmp_Led/Green.bmp",
                                                       "Bmp_Led/Black.bmp"};

QString Text(const char16_t *text) {
    return QString::fromUtf16(text);
}

// A picture file read whole and decoded in any format the picture readers know; null when
// it is missing, not a plain file or not a picture.
QPixmap LoadLampPicture(const QString &path) {
    QPixmap picture;
    QFile file(path);
    if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly)) {
        picture.loadFromData(file.readAll());
    }
    return picture;
}

// QPointer turns null by itself when the window is deleted, so after a close the next OpenOrRaise
// builds a new window.
QPointer<CNetMonitor> &OpenMonitor() {
    static QPointer<CNetMonitor> monitor;
    return monitor;
}

}  // namespace

// Hands the worker's reports over: paintings through the queued signal, texts to the main
// window's status line (which queues them itself).
class CNetMonitor::WorkerView : public MonitorView {
  public:
    explicit WorkerView(CNetMonitor &window) : window_(window) {}
    void Paint(const LampPaint &lamps, PaintReason reason) override {
        emit window_.workerPainted(MonitorPaint{lamps, reason});
    }
    void ShowStatus(const std::u16string &text) override {
        ShowInMainStatusLine(QString::fromStdU16String(text));
    }

  private:
    CNetMonitor &window_;
};

// view_ is built before monitor_, which is given a reference to it. The pictures must be loaded
// before the paintLamps call at the end, or the lamps would stay blank until a later painting.
CNetMonitor::CNetMonitor(QWidget *parent)
    : KorvexDialog(parent), view_(std::make_unique<WorkerView>(*this)), monitor_(*view_) {
    qRegisterMetaType<MonitorPaint>();
    setWindowTitle(Text(kMonitorCaption));
    auto *layout = new QVBoxLayout(this);

    auto *group = WithId(new QGroupBox(Text(kMonitorGroup)), kLampGroup);
    auto *grid = new QGridLayout(group);
    // The lamps fill the left half first, each with its label to the right. With ten lamps, lamp 7
    // gets row 7 % 5 = 2 and column 7 / 5 * 2 = 2, its label column 3.
    const size_t perColumn = kLampCount / 2;
    for (size_t lamp = 0; lamp < kLampCount; ++lamp) {
        const int id = static_cast<int>(lamp);
        auto *picture = WithId(new QLabel, kFirstLampId + id);
        picture->setFrameShape(QFrame::Box);
        picture->setFixedSize(kLampSize, kLampSize);
        picture->setScaledContents(true);
        lamps_[lamp] = picture;
        const int row = static_cast<int>(lamp % perColumn);
        const int column = static_cast<int>(lamp / perColumn) * 2;
        grid->addWidget(picture, row, column);
        grid->addWidget(WithId(new QLabel(Text(kLampLabels[lamp])), kFirstLabelId + id), row,
                        column + 1);
    }
    layout->addWidget(group);

    auto *buttons = new QHBoxLayout;
    auto *startButton = WithId(new QPushButton(Text(kMonitorStart)), kStartButton);
    auto *stopButton = WithId(new QPushButton(Text(kMonitorStop)), kStopButton);
    auto *returnButton = WithId(new QPushButton(Text(kMonitorReturn)), kReturnButton);
    buttons->addWidget(startButton);
    buttons->addWidget(stopButton);
    buttons->addWidget(returnButton);
    layout->addLayout(buttons);

    log_ = new QPlainTextEdit;
    log_->setObjectName(QStringLiteral("conditionLog"));
    log_->setReadOnly(true);
    log_->setMaximumBlockCount(1000);
    layout->addWidget(log_);

    connect(startButton, &QPushButton::clicked, this, &CNetMonitor::start);
    connect(stopButton, &QPushButton::clicked, this, &CNetMonitor::stop);
    connect(returnButton, &QPushButton::clicked, this, &CNetMonitor::giveBack);
    // The signal is emitted on the worker's thread; queueing it makes the slot run in the window's
    // event loop, where widgets may be touched.
    connect(this, &CNetMonitor::workerPainted, this, &CNetMonitor::showWorkerPaint,
            Qt::QueuedConnection);

    for (size_t picture = 0; picture < pictures_.size(); ++picture) {
        pictures_[picture] =
            LoadLampPicture(QString::fromStdString(ProgramDataPath(kPictureFiles[picture])));
    }
    paintLamps(StatusMapping(monitor_.Status()));
}

// The worker reports through view_ and this window, so it has to be over before any member is
// destroyed.
CNetMonitor::~CNetMonitor() {
    endWorker();
}

CNetMonitor *CNetMonitor::OpenOrRaise() {
    QPointer<CNetMonitor> &monitor = OpenMonitor();
    if (monitor == nullptr) {
        monitor = new CNetMonitor;
        monitor->setAttribute(Qt::WA_DeleteOnClose);
    }
    monitor->show();
    monitor->raise();
    monitor->activateWindow();
    return monitor;
}

void CNetMonitor::CloseOpen() {
    delete OpenMonitor().data();
}

void CNetMonitor::done(int result) {
    endWorker();
    KorvexDialog::done(result);
}

void CNetMonitor::start() {
    if (monitor_.Running()) {
        return;
    }
    ChooseMonitorAddress();
    monitor_.Start();
}

// Returns without joining, so the click does not wait for the worker. The black lamps go straight
// to paintLamps and add no log line.
void CNetMonitor::stop() {
    monitor_.Stop();
    paintLamps(AllLamps(LampPicture::Black));
}

void CNetMonitor::giveBack() {
    stop();
    monitor_.Join();
    // With the pictures gone, a painting still queued at this point finds null pixmaps and leaves
    // the lamps unchanged.
    pictures_ = {};
    close();
}

void CNetMonitor::endWorker() {
    monitor_.Stop();
    monitor_.Join();
}

void CNetMonitor::showWorkerPaint(const MonitorPaint &paint) {
    paintLamps(paint.lamps);
    // The time is taken when the queued painting is handled, not when the worker sent it.
    for (const std::u16string &line : conditions_.Changes(paint.lamps, paint.reason, ClockNow())) {
        log_->appendPlainText(QString::fromStdU16String(line));
    }
}

void CNetMonitor::paintLamps(const LampPaint &paint) {
    for (size_t lamp = 0; lamp < kLampCount; ++lamp) {
        // An entry without a value means no change for that lamp.
        if (!paint[lamp]) {
            continue;
        }
        const QPixmap &picture = pictures_[static_cast<size_t>(*paint[lamp])];
        if (!picture.isNull()) {
            lamps_[lamp]->setPixmap(picture);
        }
    }
    emit lampsPainted();
}
