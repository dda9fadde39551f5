#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

// Calls handed from any thread to the window thread and run there in the order given.
// The hand-over goes through a lock and a descriptor of the system, never through Qt's own
// cross-thread events, so that a thread checker sees every hand-over; a worker needs no
// Qt at all to use it.
class WindowThreadQueue : public QObject {
  public:
    using Call = std::function<void()>;
    // Hands a call over; callable from any thread, also after the queue has gone (the
    // call is then dropped).
    using Poster = std::function<void(Call call)>;

    explicit WindowThreadQueue(QObject *parent = nullptr);
    // Calls not run yet are dropped.
    ~WindowThreadQueue() override;

    Poster poster() const;
    // Runs what has been handed over so far (window thread); the event loop does this too.
    void runPosted();

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    QSocketNotifier *notifier_ = nullptr;
};
