#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class SendControl;
struct SendProgress;

// The modal window of a long step (controls/LongStep.h): what the printer link is doing,
// bytes sent of the block or the connection attempt with its time-out, and Cancel. It
// shows the step's own sends and connections, and while the step waits for a send of
// another thread (the automatic sender), that send. Cancel stops the step and the send
// that holds the link.
class ProgressWindow : public QDialog {
    Q_OBJECT
  public:
    ProgressWindow(QWidget *parent, SendControl &control);

    // Reads the progress again; a timer of its own calls it while the window is shown.
    void refresh();

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

  private:
    void cancel();
    void display(const SendProgress *progress);

    SendControl &control_;
    QLabel *text_ = nullptr;
    QProgressBar *bar_ = nullptr;
    QPushButton *cancel_ = nullptr;
};
