/*
 * Opens a pseudo-terminal, maps a COM name to its terminal side in the settings, and gathers on a
 * background thread what is written there. That thread sleeps in poll on the master and on an
 * eventfd; other methods change flags under mutex_ and write the eventfd when it must notice at
 * once. Arriving bytes go into one growing buffer, and a condition variable wakes whoever waits
 * for them. Line settings bypass the thread: they are read straight from the terminal side.
 */
#include "tests/support/PtySerialPort.h"

#include "link/Conversions.h"
#include "link/Settings.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

[[noreturn]] void Fail(const std::string &what) {
    throw std::runtime_error("PtySerialPort: " + what + ": " + std::strerror(errno));
}

}  // namespace

PtySerialPort::PtySerialPort(const std::u16string &comName) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The terminal side cannot be opened before unlockpt, so this comes ahead of the open below.
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        Fail("posix_openpt");
    }
    char name[128] = {};
    if (ptsname_r(master_, name, sizeof name) != 0) {
        Fail("ptsname_r");
    }
    path_ = name;
    holder_ = open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    wake_ = eventfd(0, EFD_CLOEXEC);
    if (holder_ < 0 || wake_ < 0) {
        Fail("open " + path_);
    }
    if (!WriteIniText(u"Ports", comName, FromUtf8(path_))) {
        throw std::runtime_error("PtySerialPort: cannot write [Ports] into " + SettingsPath());
    }
    // Started last, so the thread finds the descriptors ready and a failed constructor leaves no
    // thread running.
    reader_ = std::thread([this] { run(); });
}

PtySerialPort::~PtySerialPort() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    uint64_t one = 1;
    if (write(wake_, &one, sizeof one) == sizeof one) {
        reader_.join();
    } else {
        reader_.detach();
    }
    close(wake_);
    close(holder_);
    // After unplug() the reader has already closed the master and left -1 here.
    if (master_ >= 0) {
        close(master_);
    }
}

// The reader owns the master: unplug() only asks it to close it, so that no poll is ever
// left waiting on a closed descriptor.
void PtySerialPort::run() {
    using Clock = std::chrono::steady_clock;
    constexpr auto kPortion = std::chrono::milliseconds(50);
    char buffer[64 * 1024];
    Clock::time_point nextPortion = Clock::now();
    for (;;) {
        bool paused = false;
        size_t portion = sizeof buffer;
        {
            std::lock_guard lock(mutex_);
            paused = paused_;
            if (readRate_ > 0) {
                // At 9600 bytes a second a portion is 480 bytes per 50 ms; below 20 the division
                // gives 0, which max raises to 1.
                portion = std::max<size_t>(1, readRate_ / 20);
            }
        }
        // A slow printer reads its next portion only when its time has come.
        int wait = -1;
        bool due = true;
        if (portion < sizeof buffer) {
            // Rounded up, so 0.4 ms left waits 1 ms instead of counting as due.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(nextPortion - Clock::now()).count();
            due = left <= 0;
            wait = due ? -1 : static_cast<int>(left);
        }
        pollfd watched[2] = {{wake_, POLLIN, 0}, {master_, POLLIN, 0}};
        // Unread data makes poll return at once, so the loop would spin if the master were watched
        // while paused or before the next portion is due.
        const bool watchMaster = master_ >= 0 && !paused && due;
        if (poll(watched, watchMaster ? 2 : 1, wait) < 0 && errno != EINTR) {
            return;
        }
        if (watched[0].revents != 0) {
            uint64_t count = 0;
            // Reading resets the eventfd counter; otherwise every later poll would return
            // immediately. Several wake-ups may merge into one, so the flags carry the request.
            if (read(wake_, &count, sizeof count) < 0) {
                return;
            }
            std::lock_guard lock(mutex_);
            if (stop_) {
                return;
            }
            if (unplugging_ && master_ >= 0) {
                close(master_);
                master_ = -1;
                changed_.notify_all();
            }
            continue;
        }
        if (!watchMaster || watched[1].revents == 0) {
            continue;
        }
        ssize_t got = read(master_, buffer, portion);
        nextPortion = Clock::now() + kPortion;
        std::lock_guard lock(mutex_);
        if (got > 0) {
            bytes_.append(buffer, static_cast<size_t>(got));
            changed_.notify_all();
        }
    }
}

std::string PtySerialPort::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

// The count covers everything since construction, not since the last call: after 5 bytes, waiting
// for 5 again succeeds at once. Returns false when the limit passes first.
bool PtySerialPort::waitForBytes(size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return bytes_.size() >= count; });
}

void PtySerialPort::unplug() {
    std::unique_lock lock(mutex_);
    unplugging_ = true;
    uint64_t one = 1;
    if (write(wake_, &one, sizeof one) != sizeof one) {
        Fail("eventfd");
    }
    // Waiting releases mutex_, which the reader needs before it can close the master.
    changed_.wait(lock, [&] { return master_ < 0; });
}

void PtySerialPort::pauseReading() {
    std::lock_guard lock(mutex_);
    paused_ = true;
}

void PtySerialPort::resumeReading() {
    std::lock_guard lock(mutex_);
    paused_ = false;
    // While paused the reader may be asleep without watching the master, so clearing the flag
    // alone would not rouse it.
    uint64_t one = 1;
    if (write(wake_, &one, sizeof one) != sizeof one) {
        Fail("eventfd");
    }
}

void PtySerialPort::setReadRate(size_t bytesPerSecond) {
    std::lock_guard lock(mutex_);
    readRate_ = bytesPerSecond;
    uint64_t one = 1;
    if (write(wake_, &one, sizeof one) != sizeof one) {
        Fail("eventfd");
    }
}

PtySerialPort::Line PtySerialPort::line() const {
    // termios2 carries the speed as a plain number, so rates without a B constant can be read too.
    termios2 settings{};
    if (ioctl(holder_, TCGETS2, &settings) != 0) {
        Fail("TCGETS2");
    }
    Line line;
    line.speed = settings.c_ospeed;
    switch (settings.c_cflag & CSIZE) {
        case CS5:
            line.dataBits = 5;
            break;
        case CS6:
            line.dataBits = 6;
            break;
        case CS7:
            line.dataBits = 7;
            break;
        default:
            line.dataBits = 8;
            break;
    }
    if (settings.c_cflag & PARENB) {
        bool odd = settings.c_cflag & PARODD;
        // With PARENB set, PARODD gives O and its absence E; CMSPAR turns these into M and S.
        line.parity = (settings.c_cflag & CMSPAR) ? (odd ? 'M' : 'S') : (odd ? 'O' : 'E');
    }
    line.stopBits = (settings.c_cflag & CSTOPB) ? 2 : 1;
    line.hardwareFlow = settings.c_cflag & CRTSCTS;
    line.xonXoffOut = settings.c_iflag & IXON;
    line.xonXoffIn = settings.c_iflag & IXOFF;
    line.xon = settings.c_cc[VSTART];
    line.xoff = settings.c_cc[VSTOP];
    line.raw = (settings.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) == 0 &&
               (settings.c_oflag & OPOST) == 0 && (settings.c_iflag & (ICRNL | INLCR | IGNCR)) == 0;
    line.receiverOn = settings.c_cflag & CREAD;
    line.ignoresModemLines = settings.c_cflag & CLOCAL;
    int exclusive = 0;
    if (ioctl(holder_, TIOCGEXCL, &exclusive) != 0) {
        Fail("TIOCGEXCL");
    }
    line.exclusive = exclusive != 0;
    return line;
}
