#include "tests/support/ThreadCount.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {
const char *const kTasks = "/proc/self/task";
}  // namespace

size_t ThreadCount() {
    std::error_code error;
    std::filesystem::directory_iterator tasks(kTasks, error);
    return error ? 0 : static_cast<size_t>(std::distance(tasks, {}));
}

size_t ThreadCount(const std::string &name) {
    std::error_code error;
    size_t count = 0;
    for (const auto &task : std::filesystem::directory_iterator(kTasks, error)) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        count += comm == name ? 1 : 0;
    }
    return count;
}
