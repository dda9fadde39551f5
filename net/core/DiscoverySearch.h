#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "net/core/DiscoveryDatagrams.h"
#include "net/core/DiscoverySocket.h"

// One search for printers: a worker that owns the discovery socket, sends FIND and
// reports every FOUND that comes back until the search is stopped. It never touches a
// window; its events run on the worker's thread, and the window hands them over to its
// own.

// UDP may lose a datagram: FIND goes out three times, at these moments after the start.
inline constexpr std::array<std::chrono::milliseconds, 3> kFindSchedule = {
    std::chrono::milliseconds(0), std::chrono::milliseconds(500), std::chrono::milliseconds(1500)};
// A receive error that comes again within this time, with no datagram between, is taken
// as one that will not go away (a socket that cannot receive): the search ends on it.
inline constexpr std::chrono::milliseconds kRecurringErrorWindow{1000};

struct SearchEvents {
    // A FOUND and the address it came from (host order).
    std::function<void(const DiscoveredPrinter &printer, uint32_t sender)> found;
    // Not one FIND of the first round left the computer, though there was somewhere to
    // send it (errno of the last failure).
    std::function<void(int error)> findNotSent;
    // A receive failed (errno); searchEnded when it came again at once and the worker
    // returned.
    std::function<void(int error, bool searchEnded)> receiveFailed;
};

class DiscoverySearch {
  public:
    // Takes over the socket (from OpenDiscoverySocket) and starts the worker.
    DiscoverySearch(int socket, DiscoveryEndpoints endpoints, SearchEvents events);
    ~DiscoverySearch();
    DiscoverySearch(const DiscoverySearch &) = delete;
    DiscoverySearch &operator=(const DiscoverySearch &) = delete;

    // Ends the search: the socket is shut down, which wakes a receive that is waiting,
    // and the call returns once the worker has; no event comes after it. Not for the
    // worker's own thread.
    void Stop();

  private:
    void Run();
    void SendFind(bool firstRound);

    int socket_;
    DiscoveryEndpoints endpoints_;
    SearchEvents events_;
    std::atomic<bool> stopping_{false};
    std::thread worker_;
};
