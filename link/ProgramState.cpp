/*
 * Keeps the process-wide model index and last file path; the path sits in a function-local static,
 * made on first use, and is copied in and out under its mutex.
 */
#include "link/ProgramState.h"

std::atomic<int> ModelIndex{2};

namespace {

std::mutex &PathMutex() {
    static std::mutex mutex;
    return mutex;
}

std::u16string &PathValue() {
    static std::u16string value;
    return value;
}

}  // namespace

std::u16string LastFilePath() {
    std::lock_guard lock(PathMutex());
    return PathValue();
}

void SetLastFilePath(std::u16string path) {
    std::lock_guard lock(PathMutex());
    PathValue() = std::move(path);
}
