/*
 * Carries progress out of a running send and a stop request into it. A CurrentSend marks the one
 * process-wide Activity as running for as long as it lives, and the send watches the shared stop
 * eventfd. A control's Cancel raises its own eventfd, and the shared one too when its send is the
 * one running. Reports go into the Activity first, then to the control and its callback. Since
 * there is one Activity and one stop eventfd, two CurrentSend objects must not live at the same
 * time.
 */
#include "link/SendControl.h"

#include "link/CurrentSend.h"
#include "platform/Sockets.h"
#include "platform/WriteWatch.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace {

thread_local SendControl *threadControl = nullptr;

// One eventfd for whichever send holds the link: raised to stop it, emptied when a send
// begins and ends.
int LinkStopFd() {
    static const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return fd;
}

// The write adds 1 to the counter, and the fd stays readable until Empty reads it, so raising it
// again changes nothing for a waiter.
void Raise(int fd) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(fd, &one, sizeof one);
}

// One read takes the whole count, so three raises are cleared at once; with a count of zero the
// non-blocking fd fails instead of waiting.
void Empty(int fd) {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(fd, &count, sizeof count);
}

struct Activity {
    std::mutex mutex;
    bool running = false;
    SendControl *control = nullptr;
    SendProgress progress;
};

Activity &TheActivity() {
    static Activity activity;
    return activity;
}

}  // namespace

SendControl::SendControl() : stopFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

SendControl::~SendControl() {
    if (stopFd_ >= 0) {
        close(stopFd_);
    }
}

void SendControl::Cancel() {
    {
        std::lock_guard lock(mutex_);
        // The control's own eventfd is raised once and not emptied here, so every later Pause
        // finds it raised.
        if (!cancelled_) {
            cancelled_ = true;
            Raise(stopFd_);
        }
    }
    // mutex_ is already released here. CurrentSend's constructor takes activity.mutex first and
    // mutex_ second, through Cancelled(), so holding both in the opposite order could deadlock.
    Activity &activity = TheActivity();
    std::lock_guard lock(activity.mutex);
    // A control whose send is not the running one must not stop somebody else's; its own next send
    // picks the cancel up in CurrentSend's constructor.
    if (activity.running && activity.control == this) {
        Raise(LinkStopFd());
    }
}

bool SendControl::Cancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

bool SendControl::Pause(int milliseconds) const {
    return SleepUnlessWoken(stopFd_, milliseconds);
}

std::optional<SendProgress> SendControl::Progress() const {
    std::lock_guard lock(mutex_);
    return progress_;
}

void SendControl::Report(const SendProgress &progress) {
    {
        std::lock_guard lock(mutex_);
        progress_ = progress;
    }
    // Called without mutex_ held, so the callback may itself call Progress() or Cancel() on this
    // control.
    if (onProgress) {
        onProgress(progress);
    }
}

void SendControl::EndReport() {
    std::lock_guard lock(mutex_);
    progress_.reset();
}

// Keeping the former control lets these scopes nest; they must end in reverse order, on the thread
// that made them.
SendControlOnThisThread::SendControlOnThisThread(SendControl &control) : previous_(threadControl) {
    threadControl = &control;
}

SendControlOnThisThread::~SendControlOnThisThread() {
    threadControl = previous_;
}

SendControl *ThisThreadSendControl() {
    return threadControl;
}

std::optional<SendProgress> CurrentSendProgress() {
    Activity &activity = TheActivity();
    std::lock_guard lock(activity.mutex);
    if (!activity.running) {
        return std::nullopt;
    }
    return activity.progress;
}

void CancelCurrentSend() {
    Activity &activity = TheActivity();
    std::lock_guard lock(activity.mutex);
    // The send's control is not marked as cancelled, so later sends with it still go ahead.
    if (activity.running) {
        Raise(LinkStopFd());
    }
}

CurrentSend::CurrentSend(SendControl *control, int64_t total) : control_(control), total_(total) {
    Activity &activity = TheActivity();
    std::lock_guard lock(activity.mutex);
    // Clears a stop meant for an earlier send. The lock covers this and the registration below, so
    // no Cancel can fall between the two and be lost.
    Empty(LinkStopFd());
    activity.running = true;
    activity.control = control;
    activity.progress = SendProgress{};
    activity.progress.total = total;
    // A Cancel made before the control was registered raised only the control's own fd, so it is
    // carried over here. One that comes later waits for activity.mutex and then raises the shared
    // fd itself.
    if (control != nullptr && control->Cancelled()) {
        Raise(LinkStopFd());
    }
}

CurrentSend::~CurrentSend() {
    {
        Activity &activity = TheActivity();
        std::lock_guard lock(activity.mutex);
        activity.running = false;
        activity.control = nullptr;
        Empty(LinkStopFd());
    }
    // The control is used once more here, so it has to outlive the send.
    if (control_ != nullptr) {
        control_->EndReport();
    }
}

int CurrentSend::StopFd() const {
    return LinkStopFd();
}

bool CurrentSend::Stopped() const {
    return StopRequested(LinkStopFd());
}

void CurrentSend::Report(const SendProgress &progress) {
    {
        Activity &activity = TheActivity();
        std::lock_guard lock(activity.mutex);
        activity.progress = progress;
    }
    if (control_ != nullptr) {
        control_->Report(progress);
    }
}

void CurrentSend::ReportSent(int64_t sent) {
    SendProgress progress;
    progress.stage = SendProgress::Stage::Sending;
    progress.sent = sent;
    progress.total = total_;
    Report(progress);
}
