#include "platform/SerialDevice.h"

#include "platform/Sockets.h"

// termios2 (any speed through BOTHER) lives in the kernel's headers, which cannot be
// mixed with <termios.h>; this file speaks to the tty layer through ioctl alone.
#include <asm/termbits.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace {
// How often a drain looks whether the output queue has emptied.
constexpr int kDrainLookMilliseconds = 10;
}  // namespace

bool SerialFramingFlags(const SerialLine &line, uint32_t &flags) {
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    if (line.dataBits < 5 || line.dataBits > 8 || line.parity > 4 || line.stopBits > 2) {
        return false;
    }
    flags = kSizes[line.dataBits - 5];
    switch (line.parity) {
        case 1:
            flags |= PARENB | PARODD;
            break;
        case 2:
            flags |= PARENB;
            break;
        case 3:
            flags |= PARENB | CMSPAR | PARODD;
            break;
        case 4:
            flags |= PARENB | CMSPAR;
            break;
        default:
            break;
    }
    if (line.stopBits != 0) {
        flags |= CSTOPB;
    }
    if (line.hardwareFlow) {
        flags |= CRTSCTS;
    }
    return true;
}

OpeningModemLines ModemLinesForOpening(const SerialLine &line) {
    uint32_t unused = 0;
    if (!SerialFramingFlags(line, unused)) {
        return {};
    }
    return {true, true};
}

namespace {

void SetSpeed(termios2 &settings, uint32_t baudRate) {
    settings.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    settings.c_cflag |= BOTHER;
    settings.c_ispeed = baudRate;
    settings.c_ospeed = baudRate;
}

void SetModemLine(int fd, int line, bool raised) {
    ioctl(fd, raised ? TIOCMBIS : TIOCMBIC, &line);
}

}  // namespace

int OpenSerialDevice(const std::string &path, const SerialLine &line) {
    uint32_t framing = 0;
    if (!SerialFramingFlags(line, framing)) {
        errno = EINVAL;
        return -1;
    }
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    // Like a port opened without sharing: nobody else may open it while we hold it, and
    // we do not open one that another holds so.
    int heldExclusively = 0;
    if (ioctl(fd, TIOCGEXCL, &heldExclusively) == 0 && heldExclusively != 0) {
        close(fd);
        errno = EBUSY;
        return -1;
    }
    ioctl(fd, TIOCEXCL);
    // A port that refuses its settings still counts as opened.
    termios2 settings{};
    if (ioctl(fd, TCGETS2, &settings) != 0) {
        return fd;
    }
    settings.c_iflag = 0;
    settings.c_oflag = 0;
    settings.c_lflag = 0;
    for (cc_t &special : settings.c_cc) {
        special = 0;
    }
    // Reads return what has come within a tenth of a second, the line's finest step.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 1;
    settings.c_cflag = framing | CREAD | CLOCAL;
    SetSpeed(settings, line.baudRate);
    ioctl(fd, TCSETS2, &settings);
    const OpeningModemLines modemLines = ModemLinesForOpening(line);
    if (modemLines.raiseDtr) {
        SetModemLine(fd, TIOCM_DTR, true);
    }
    if (modemLines.dropRts) {
        SetModemLine(fd, TIOCM_RTS, false);
    }
    return fd;
}

bool SetSerialSpeed(int fd, uint32_t baudRate) {
    termios2 settings{};
    if (fd < 0 || ioctl(fd, TCGETS2, &settings) != 0) {
        return false;
    }
    SetSpeed(settings, baudRate);
    return ioctl(fd, TCSETS2, &settings) == 0;
}

bool ApplySerialFlowPosition(int fd, int position) {
    termios2 settings{};
    if (fd < 0 || ioctl(fd, TCGETS2, &settings) != 0) {
        return false;
    }
    settings.c_cc[VSTART] = kSerialXonCharacter;
    settings.c_cc[VSTOP] = kSerialXoffCharacter;
    settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (position == 1 || position == 3) {
        settings.c_iflag |= IXON | IXOFF;
    }
    if (ioctl(fd, TCSETS2, &settings) != 0) {
        return false;
    }
    SetModemLine(fd, TIOCM_RTS, true);
    return true;
}

bool DrainSerial(int fd, int stopFd) {
    // The queue is watched rather than waited on, so that a stop needs no signal.
    for (;;) {
        int queued = 0;
        if (ioctl(fd, TIOCOUTQ, &queued) != 0 || queued <= 0) {
            return ioctl(fd, TCSBRK, 1) == 0;
        }
        if (!SleepUnlessWoken(stopFd, kDrainLookMilliseconds)) {
            errno = ECANCELED;
            return false;
        }
    }
}

bool DiscardSerialOutput(int fd) {
    return ioctl(fd, TCFLSH, TCOFLUSH) == 0;
}

void CloseSerialDevice(int &fd) {
    if (fd >= 0) {
        // The exclusive mark stays on the tty while anyone else holds it open; it
        // belongs to this opening only.
        ioctl(fd, TIOCNXCL);
        close(fd);
        fd = -1;
    }
}
