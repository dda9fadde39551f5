/*
 * Counts threads by comparing a name with each task's comm file, and polls that count every 5 ms
 * until it is zero or the deadline passes.
 */
#include "tests/support/ThreadCount.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

size_t ThreadCount(const std::string &name) {
    std::error_code error;
    size_t count = 0;
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::string comm;
        // Linux keeps at most 15 characters in comm, so a longer name never matches.
        std::getline(std::ifstream(task.path() / "comm"), comm);
        count += comm == name ? 1 : 0;
    }
    return count;
}

bool ThreadsGone(const std::string &name) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ThreadCount(name) != 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
