#pragma once

#include "controls/KorvexDialog.h"
#include "platform/WatchedProcess.h"

#include <QPointer>
#include <QString>
#include <QStringDecoder>
#include <QTimer>

#include <cstdint>

class QPlainTextEdit;
class QPushButton;
class QSocketNotifier;

// The continuous ping of the network panel (1018): the system's ping of the printer's
// address, its output shown as it comes, until Stop is pressed or the window closes. It
// needs no terminal. A window of its own, not modal, one per press.
class CPingWindow : public KorvexDialog {
    Q_OBJECT
  public:
    CPingWindow(QWidget *parent, uint32_t address);
    ~CPingWindow() override;

    // Starts ping; false, with the message to show, when it cannot be started.
    bool Start(QString &failure);
    bool running() const { return process_.running(); }

  protected:
    void closeEvent(QCloseEvent *event) override;

  private:
    void OnOutput();
    void OnStop();
    void OnEnded();
    void StopWatching();

    uint32_t address_;
    WatchedProcess process_;
    QPlainTextEdit *output_ = nullptr;
    QPushButton *stop_ = nullptr;
    QPointer<QSocketNotifier> notifier_;
    // Keeps a character split between two reads whole.
    QStringDecoder decoder_{QStringDecoder::System};
    // Kills a ping that has not ended this long after Stop.
    QTimer stopLimit_;
};
