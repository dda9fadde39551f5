#include "tests/support/ThreadCount.h"

#include <filesystem>
#include <fstream>

size_t ThreadCount(const std::string &name) {
    std::error_code error;
    size_t count = 0;
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        count += comm == name ? 1 : 0;
    }
    return count;
}
