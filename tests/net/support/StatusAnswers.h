#pragma once

#include "net/core/StatusMonitor.h"
#include "tests/support/LoopbackPrinter.h"
#include "tests/support/ThreadCount.h"

#include <cstddef>
#include <string>

namespace nettest {

// The status monitor's worker threads alive now.
inline size_t MonitorThreads() {
    return ThreadCount(StatusMonitor::kThreadName);
}

inline bool MonitorThreadsGone() {
    return ThreadsGone(StatusMonitor::kThreadName);
}

// The printer answers every status request (three bytes each) it reads with the four
// status bytes given.
inline void AnswerStatusRequests(LoopbackPrinter &printer, const std::string &status) {
    printer.setResponder([status](const std::string &received) {
        std::string reply;
        for (size_t i = 0; i < received.size() / 3; ++i) {
            reply += status;
        }
        return reply;
    });
}

}  // namespace nettest
