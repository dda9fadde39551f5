#pragma once

#include "link/Link.h"

#include <mutex>
#include <utility>
#include <vector>

// The failed attempts ConnectWithTimeout reports on any thread while the fixture lives:
// each attempt's number and what the call returns if it was the last.
class ConnectAttempts {
  public:
    ConnectAttempts() {
        SetConnectAttemptObserver([this](int attempt, int result) {
            std::lock_guard lock(mutex_);
            seen_.emplace_back(attempt, result);
        });
    }
    ~ConnectAttempts() { SetConnectAttemptObserver({}); }
    ConnectAttempts(const ConnectAttempts &) = delete;
    ConnectAttempts &operator=(const ConnectAttempts &) = delete;

    std::vector<std::pair<int, int>> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    int count() { return static_cast<int>(seen().size()); }

  private:
    std::mutex mutex_;
    std::vector<std::pair<int, int>> seen_;
};
