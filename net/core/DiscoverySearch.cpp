/*
 * Runs one search on a worker thread. Run alternates between sending the FINDs that are due and
 * waiting in poll for answers, with the next due moment as the time-out, and reports through the
 * events. Stop, called from another thread, sets stopping_, wakes the worker, joins it and only
 * then closes the socket.
 */
#include "net/core/DiscoverySearch.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {
using Clock = std::chrono::steady_clock;

int MillisecondsUntil(Clock::time_point moment) {
    // Rounded up: rounding down would give a zero time-out in the last fraction of a millisecond
    // and make Run spin until the moment came.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(moment - Clock::now());
    return left.count() <= 0 ? 0 : static_cast<int>(left.count());
}
}  // namespace

DiscoverySearch::DiscoverySearch(int socket, DiscoveryEndpoints endpoints, SearchEvents events)
    : socket_(socket), endpoints_(std::move(endpoints)), events_(std::move(events)) {
    worker_ = std::thread([this] { Run(); });
}

DiscoverySearch::~DiscoverySearch() {
    Stop();
}

void DiscoverySearch::Stop() {
    // A negative socket marks a finished Stop, so the destructor may follow an explicit call.
    if (socket_ < 0) {
        return;
    }
    // Set before the shutdown, so that the worker sees it as soon as it wakes.
    stopping_ = true;
    // close() alone would not wake a receive that is waiting on the socket.
    shutdown(socket_, SHUT_RDWR);
    if (worker_.joinable()) {
        worker_.join();
    }
    // Closed after the join; otherwise the worker could use a descriptor number the system had
    // already given to something else.
    close(socket_);
    socket_ = -1;
}

void DiscoverySearch::SendFind(bool firstRound) {
    const Block find = BuildFind();
    const SendOutcome outcome = SendToPrinters(socket_, find, endpoints_);
    if (firstRound && outcome.sent == 0 && outcome.lastError != 0 && events_.findNotSent) {
        events_.findNotSent(outcome.lastError);
    }
}

void DiscoverySearch::Run() {
    const Clock::time_point start = Clock::now();
    size_t findsSent = 0;
    bool lastReceiveFailed = false;
    Clock::time_point lastFailure;
    while (!stopping_) {
        // A loop, not a single test: a worker that was held up sends all the FINDs that have come
        // due.
        while (findsSent < kFindSchedule.size() &&
               Clock::now() >= start + kFindSchedule[findsSent]) {
            SendFind(findsSent == 0);
            ++findsSent;
        }
        // With the last FIND sent, poll waits without limit and only a datagram, an error or Stop
        // wakes it.
        const int timeout = findsSent < kFindSchedule.size()
                                ? MillisecondsUntil(start + kFindSchedule[findsSent])
                                : -1;
        pollfd ready{socket_, POLLIN, 0};
        const int woken = poll(&ready, 1, timeout);
        if (stopping_) {
            return;
        }
        if (woken == 0 || (woken < 0 && errno == EINTR)) {
            continue;
        }
        uint8_t buffer[kDiscoveryReceiveSize] = {};
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        // A failed poll is handled like a failed receive, with poll's errno. MSG_DONTWAIT keeps
        // the worker from blocking when poll reported data that is gone by now.
        const ssize_t length = woken < 0
                                   ? -1
                                   : recvfrom(socket_, buffer, sizeof buffer, MSG_DONTWAIT,
                                              reinterpret_cast<sockaddr *>(&from), &fromLength);
        if (stopping_) {
            return;
        }
        if (length < 0) {
            const int error = errno;
            if (error == EAGAIN || error == EINTR) {
                continue;
            }
            const Clock::time_point now = Clock::now();
            // Failures at 0 ms and 400 ms end the search; at 0 ms and 1000 ms they do not, and the
            // second starts a new window.
            const bool recurring = lastReceiveFailed && now - lastFailure < kRecurringErrorWindow;
            if (events_.receiveFailed) {
                events_.receiveFailed(error, recurring);
            }
            if (recurring) {
                return;
            }
            lastReceiveFailed = true;
            lastFailure = now;
            continue;
        }
        // Any datagram received breaks the run of errors, even one that is no FOUND.
        lastReceiveFailed = false;
        const auto printer = ParseFound({buffer, static_cast<size_t>(length)});
        if (printer && events_.found) {
            events_.found(*printer, ntohl(from.sin_addr.s_addr));
        }
    }
}
