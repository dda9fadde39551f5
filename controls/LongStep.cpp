/*
 * Runs a window's slow work on a worker thread while the calling handler waits for the result.
 * RunLongStep first blocks for a short quiet wait; if the work is still going, it enters an event
 * loop with input held off and a timer set to bring up the progress window. The worker ends by
 * posting the loop's quit, then the window thread joins it, runs the calls still posted and lets
 * go of what AfterLongSteps put aside. The count of running steps and the list of waiting calls
 * are shared by the whole file.
 */
#include "controls/LongStep.h"

#include "controls/ProgressWindow.h"
#include "controls/WindowThreadQueue.h"
#include "link/Link.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A count, not a flag: a timer served by a step's event loop can start another step inside it.
int running = 0;
std::vector<std::function<void()>> afterSteps;

// Holds off user input while a step runs from the windows that were there when it began;
// the windows that come up during the step (its progress window, a box) take input as
// usual. The modal progress window does the same once it shows; this covers the time
// before it.
class InputHold : public QObject {
  public:
    InputHold() {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible()) {
                held_.push_back(window);
            }
        }
        qApp->installEventFilter(this);
    }
    ~InputHold() override { qApp->removeEventFilter(this); }
    InputHold(const InputHold &) = delete;
    InputHold &operator=(const InputHold &) = delete;

  protected:
    // Returning true drops the event before its receiver sees it; painting and timers fall to the
    // default and pass.
    bool eventFilter(QObject *receiver, QEvent *event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Shortcut:
            case QEvent::ShortcutOverride:
            case QEvent::ContextMenu:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::DragEnter:
            case QEvent::Drop:
            case QEvent::Close:
                return held(receiver);
            default:
                return false;
        }
    }

  private:
    bool held(QObject *receiver) const {
        for (const QPointer<QWidget> &window : held_) {
            // The window was destroyed during the step.
            if (window == nullptr) {
                continue;
            }
            // The application's filter sees input both for widgets and for the native window
            // behind them, so both are checked. A dialog opened during the step is its own
            // window() and so is not held.
            if (auto *widget = qobject_cast<QWidget *>(receiver)) {
                if (widget->window() == window) {
                    return true;
                }
            } else if (receiver == window->windowHandle()) {
                return true;
            }
        }
        return false;
    }

    std::vector<QPointer<QWidget>> held_;
};

void RunAfterSteps() {
    while (running == 0 && !afterSteps.empty()) {
        // Taken out of the list before it runs, because the call may add to the list or start a
        // step itself. The loop looks at the count again after each call.
        std::function<void()> call = std::move(afterSteps.front());
        afterSteps.erase(afterSteps.begin());
        call();
    }
}

}  // namespace

void LongStep::OnWindowThread(std::function<void()> call) {
    poster_(std::move(call));
}

void RunLongStep(QWidget *window, const std::function<void(LongStep &step)> &work) {
    // Away from the window thread there is no painting to keep up, so the work runs right here,
    // without worker, wait cursor or progress window.
    if (QThread::currentThread() != qApp->thread()) {
        LongStep step([](std::function<void()> call) { call(); });
        SendControlOnThisThread scope(step.control());
        work(step);
        return;
    }
    ++running;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    WindowThreadQueue queue;
    QEventLoop loop;
    LongStep step(queue.poster());
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    std::thread worker([&] {
        {
            SendControlOnThisThread scope(step.control());
            work(step);
        }
        {
            std::lock_guard lock(mutex);
            finished = true;
        }
        ended.notify_all();
        // Posted last, so it comes behind the calls the work itself posted.
        step.OnWindowThread([&loop] { loop.quit(); });
    });
    {
        std::unique_lock lock(mutex);
        // Returns as soon as the worker reports its end; the predicate also covers a worker that
        // finished before the wait began.
        ended.wait_for(lock, std::chrono::milliseconds(kQuietWaitMilliseconds),
                       [&] { return finished; });
    }
    bool ends = false;
    {
        std::lock_guard lock(mutex);
        ends = finished;
    }
    if (!ends) {
        InputHold hold;
        ProgressWindow *progress = nullptr;
        QTimer showing;
        showing.setSingleShot(true);
        QObject::connect(&showing, &QTimer::timeout, [&] {
            progress = new ProgressWindow(window, step.control());
            progress->show();
        });
        // The quiet wait has already passed: of a delay of 300 ms, 250 are left.
        showing.start(kProgressWindowDelayMilliseconds - kQuietWaitMilliseconds);
        loop.exec();
        delete progress;
    }
    // After the join the worker can post nothing more, so runPosted leaves no call of this step
    // behind. The worker also uses locals of this function by reference, which must outlive it.
    worker.join();
    queue.runPosted();
    QApplication::restoreOverrideCursor();
    // Lowered first, since RunAfterSteps runs nothing while the count is above zero. When an inner
    // step ends, the outer one still keeps the calls waiting.
    --running;
    RunAfterSteps();
}

bool LongStepRunning() {
    return running > 0;
}

void AfterLongSteps(std::function<void()> call) {
    // Queued even when no step runs, so that calls already waiting go first.
    afterSteps.push_back(std::move(call));
    RunAfterSteps();
}

bool SendInLongStep(QWidget *window, const Block &block) {
    return SendInLongStep(window, std::vector<Block>{block});
}

bool SendInLongStep(QWidget *window, const std::vector<Block> &blocks) {
    // Stays false for an empty list.
    bool sent = false;
    RunLongStep(window, [&](LongStep &) {
        for (const Block &block : blocks) {
            sent = SendToPrinter(block.data(), static_cast<int32_t>(block.size()));
        }
    });
    return sent;
}
