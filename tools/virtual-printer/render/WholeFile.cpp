#include "tools/virtual-printer/render/WholeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vprinter {

namespace {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string Failure(const char *what, const std::string &path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// Names the file open as fd. Linking the descriptor itself spares the walk through
// /proc; kernels before 6.10 allow that only to a process that may read any folder.
bool Name(int fd, const std::string &path) {
    if (linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) {
        return true;
    }
    char self[48];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    return linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Made in the folder without a name and linked in once written: the folder changes once.
bool WriteNameless(const std::string &path, std::string_view bytes) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    const bool named = WriteAll(fd, bytes) && Name(fd, path);
    close(fd);
    return named;
}

}  // namespace

std::string WriteWholeFile(const std::string &path, std::string_view bytes) {
    if (WriteNameless(path, bytes)) {
        return {};
    }
    const std::string partial = path + ".part";
    const int fd = open(partial.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        return Failure("cannot write", partial);
    }
    const bool written = WriteAll(fd, bytes);
    std::string error = written ? "" : Failure("cannot write", partial);
    if (close(fd) != 0 && error.empty()) {
        error = Failure("cannot write", partial);
    }
    if (error.empty() && rename(partial.c_str(), path.c_str()) != 0) {
        error = Failure("cannot rename", partial);
    }
    if (!error.empty()) {
        unlink(partial.c_str());
    }
    return error;
}

}  // namespace vprinter
