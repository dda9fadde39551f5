#pragma once

#include "controls/KorvexDialog.h"
#include "net/core/MonitorCycle.h"
#include "net/core/ConditionLog.h"
#include "net/core/MonitorLamps.h"
#include "net/core/StatusMonitor.h"

#include <QMetaType>
#include <QPixmap>

#include <array>
#include <memory>

class QLabel;
class QPlainTextEdit;

// One painting step of the monitor's worker, handed to the window's thread.
struct MonitorPaint {
    LampPaint lamps;
    PaintReason reason = PaintReason::Stopped;
};
Q_DECLARE_METATYPE(MonitorPaint)

// The network status monitor (dialog 191, "LAN Monitor"): a worker polls the printer's
// status on port 4000 of the monitor address and the window shows it on ten lamps, with
// a time-stamped log of every change of condition under them. It is a modeless top-level
// window, one at a time. The worker never draws: its paintings reach the window through
// a queued signal, and every way of closing the window ends the worker first.
class CNetMonitor : public KorvexDialog {
    Q_OBJECT
  public:
    explicit CNetMonitor(QWidget *parent = nullptr);
    ~CNetMonitor() override;

    // The main window's button 1067: opens the monitor window, or raises the one open.
    static CNetMonitor *OpenOrRaise();
    // Closes the open monitor window, if any, its worker ended (the program is ending).
    static void CloseOpen();

    void done(int result) override;

  signals:
    // From the worker's thread.
    void workerPainted(const MonitorPaint &paint);
    // After the window painted its lamps.
    void lampsPainted();

  private:
    class WorkerView;

    void start();
    void stop();
    void giveBack();
    void endWorker();
    void showWorkerPaint(const MonitorPaint &paint);
    void paintLamps(const LampPaint &paint);

    std::array<QLabel *, kLampCount> lamps_{};
    // Red, green and black, as LampPicture numbers them; a picture that could not be read
    // is null and leaves its lamps as they are.
    std::array<QPixmap, 3> pictures_;
    QPlainTextEdit *log_;
    ConditionLog conditions_;
    std::unique_ptr<WorkerView> view_;
    StatusMonitor monitor_;
};
