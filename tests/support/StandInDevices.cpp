/*
 * Fakes a parallel port with a FIFO and USB printers with a folder of plain files. The port's
 * thread polls the FIFO and an eventfd, appending what arrives to a buffer under mutex_;
 * stopReading() and the destructor set a flag under the same lock, then write the eventfd so the
 * thread acts on it. The USB part has no thread: an environment variable leads to its folder, and
 * its methods work on the files directly.
 */
#include "tests/support/StandInDevices.h"

#include "link/Conversions.h"
#include "link/Settings.h"
#include "platform/UsbPrinters.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

[[noreturn]] void Fail(const std::string &what) {
    throw std::runtime_error("stand-in device: " + what + ": " + std::strerror(errno));
}

}  // namespace

FifoParallelPort::FifoParallelPort(const std::string &folder, const std::u16string &lptName)
    : path_(folder + "/" + ToUtf8(lptName) + ".fifo") {
    // mkfifo refuses an existing path, so one folder takes each LPT name once; LPT1 becomes
    // LPT1.fifo.
    if (mkfifo(path_.c_str(), 0600) != 0) {
        Fail("mkfifo " + path_);
    }
    // The reading end must come first: a non-blocking open for writing fails with ENXIO while the
    // FIFO has no reader.
    reader_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    keeper_ = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    wake_ = eventfd(0, EFD_CLOEXEC);
    if (reader_ < 0 || keeper_ < 0 || wake_ < 0) {
        Fail("open " + path_);
    }
    if (!WriteIniText(u"Ports", lptName, FromUtf8(path_))) {
        throw std::runtime_error("FifoParallelPort: cannot write [Ports] into " + SettingsPath());
    }
    thread_ = std::thread([this] { run(); });
}

FifoParallelPort::~FifoParallelPort() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    uint64_t one = 1;
    if (write(wake_, &one, sizeof one) == sizeof one) {
        thread_.join();
    } else {
        thread_.detach();
    }
    if (reader_ >= 0) {
        close(reader_);
    }
    close(keeper_);
    close(wake_);
}

void FifoParallelPort::run() {
    char buffer[64 * 1024];
    for (;;) {
        pollfd watched[2] = {{wake_, POLLIN, 0}, {reader_, POLLIN, 0}};
        // Once reader_ is -1, only the eventfd is watched.
        if (poll(watched, reader_ >= 0 ? 2 : 1, -1) < 0 && errno != EINTR) {
            return;
        }
        if (watched[0].revents != 0) {
            uint64_t count = 0;
            if (read(wake_, &count, sizeof count) < 0) {
                return;
            }
            std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
            if (closing_ && reader_ >= 0) {
                close(reader_);
                reader_ = -1;
                changed_.notify_all();
            }
            continue;
        }
        if (reader_ < 0 || watched[1].revents == 0) {
            continue;
        }
        ssize_t got = read(reader_, buffer, sizeof buffer);
        if (got > 0) {
            std::lock_guard lock(mutex_);
            bytes_.append(buffer, static_cast<size_t>(got));
            changed_.notify_all();
        }
    }
}

std::string FifoParallelPort::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

bool FifoParallelPort::waitForBytes(size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return bytes_.size() >= count; });
}

void FifoParallelPort::stopReading() {
    std::unique_lock lock(mutex_);
    closing_ = true;
    uint64_t one = 1;
    if (write(wake_, &one, sizeof one) != sizeof one) {
        Fail("eventfd");
    }
    // Waiting releases mutex_, so the thread can close the reading end. keeper_ only writes, so it
    // does not count as a reader, and later writes get EPIPE.
    changed_.wait(lock, [&] { return reader_ < 0; });
}

StandInUsbPrinters::StandInUsbPrinters(const std::string &folder) : folder_(folder + "/usb") {
    if (mkdir(folder_.c_str(), 0700) != 0) {
        Fail("mkdir " + folder_);
    }
    if (const char *old = std::getenv(kUsbDeviceDirVariable)) {
        hadValue_ = true;
        // Copied, because the setenv below may invalidate the pointer getenv returned.
        oldValue_ = old;
    }
    setenv(kUsbDeviceDirVariable, folder_.c_str(), 1);
}

StandInUsbPrinters::~StandInUsbPrinters() {
    if (hadValue_) {
        setenv(kUsbDeviceDirVariable, oldValue_.c_str(), 1);
    } else {
        unsetenv(kUsbDeviceDirVariable);
    }
}

std::string StandInUsbPrinters::add(const std::string &name) {
    std::string path = folder_ + "/" + name;
    // O_TRUNC empties the file when the same name is added again.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        Fail("create " + path);
    }
    close(fd);
    return path;
}

void StandInUsbPrinters::addInactive(const std::string &name) {
    std::string path = folder_ + "/" + name;
    // For lp1 the link leads to lp1.gone, which is not created here: the name is listed, but
    // opening it without O_CREAT fails with ENOENT.
    if (symlink((path + ".gone").c_str(), path.c_str()) != 0) {
        Fail("symlink " + path);
    }
}

void StandInUsbPrinters::remove(const std::string &name) {
    std::string path = folder_ + "/" + name;
    // unlink takes away the link itself, so inactive printers can be removed too; an unknown name
    // throws.
    if (unlink(path.c_str()) != 0) {
        Fail("unlink " + path);
    }
}

std::string StandInUsbPrinters::contents(const std::string &name) const {
    // A missing or inactive printer reads as an empty string, not an error.
    std::ifstream file(folder_ + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
