#pragma once

#include "link/CommandBytes.h"
#include "link/SendControl.h"
#include "link/SendProgressText.h"

#include <functional>
#include <vector>

class QWidget;

// A step of a window's handler that may take long (sends, connection attempts, the fixed
// waits between commands) runs on a worker while the window thread goes on painting and
// running its timers. The handler waits for it, so its steps keep their order and it goes
// on with the step's result; user input is held off meanwhile, and after about 300 ms a
// modal progress window shows what the link does, with Cancel. Cancel stops the step's
// send at the next point the link can stop at, and every later send of the step fails at
// once with " (cancelled)"; it also stops a send of another thread that the step waits for.
//
//   bool sent = false;
//   RunLongStep(this, [&](LongStep &step) {
//       sent = SendToPrinter(block.data(), int32_t(block.size()));  // stops on Cancel
//       step.Pause(200);
//       step.OnWindowThread([this, text = StatusText()] { ShowStatus(text); });
//   });
class LongStep {
  public:
    // The step's control: the worker's sends use it without being told.
    SendControl &control() { return control_; }
    // Runs call on the window thread, in the order given, before RunLongStep returns.
    void OnWindowThread(std::function<void()> call);
    // A fixed wait; it ends early when the step is cancelled (false then).
    bool Pause(int milliseconds) { return control_.Pause(milliseconds); }

  private:
    friend void RunLongStep(QWidget *, const std::function<void(LongStep &)> &);
    explicit LongStep(std::function<void(std::function<void()>)> poster)
        : poster_(std::move(poster)) {}

    SendControl control_;
    std::function<void(std::function<void()>)> poster_;
};

// Runs work on a worker and returns when it has returned (window thread). window is the
// one the progress window stands over.
void RunLongStep(QWidget *window, const std::function<void(LongStep &step)> &work);

// Whether the window thread is inside RunLongStep.
bool LongStepRunning();
// Runs call now, or when the long step running has ended: for timers and device notices,
// which would otherwise cut into a handler's steps.
void AfterLongSteps(std::function<void()> call);

// How long a step may take before its progress window shows; a step that ends within the
// first part of it is simply waited for, as a handler that never left the window thread.
inline constexpr int kProgressWindowDelayMilliseconds = kSendProgressShownAfterMilliseconds;
inline constexpr int kQuietWaitMilliseconds = 50;

// The usual long step of a window: one block, or blocks one after the other, through
// SendToPrinter. The result of the last send.
bool SendInLongStep(QWidget *window, const Block &block);
bool SendInLongStep(QWidget *window, const std::vector<Block> &blocks);
