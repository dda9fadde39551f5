/*
 * Runs the monitor's cycles on one worker thread, governed by a shared run flag. Stop has to
 * precede Join, which otherwise waits for as long as monitoring goes on.
 */
#include "net/core/StatusMonitor.h"

#include "net/core/MonitorLinkConnection.h"

#include <pthread.h>

StatusMonitor::StatusMonitor(MonitorView &view) : view_(view) {}

StatusMonitor::~StatusMonitor() {
    Stop();
    Join();
}

bool StatusMonitor::Start() {
    if (flag_.IsSet()) {
        return false;
    }
    // A stopped worker stays joinable, and assigning a new thread over it would terminate the
    // program.
    Join();
    flag_.Set();
    worker_ = std::thread([this] {
        MonitorLinkConnection connection(flag_);
        RunFlagClock clock(flag_);
        MonitorCycle(flag_, connection, clock, view_, status_).Run();
    });
    pthread_setname_np(worker_.native_handle(), kThreadName);
    return true;
}

void StatusMonitor::Stop() {
    flag_.Clear();
}

void StatusMonitor::Join() {
    if (worker_.joinable()) {
        worker_.join();
    }
}
