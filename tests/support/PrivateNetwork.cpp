/*
 * Gives tests network namespaces in three ways: in a forked child, by moving the calling thread,
 * or through a helper process that holds a second one. RunInPrivateNetwork brings the body's
 * verdict back as text on a pipe, with one exit status reserved for a namespace that could not be
 * made, and ExpectPassed turns the outcome into the test's result. PeerNetwork keeps its helper
 * alive with a pipe held open, and enters the helper's namespace on a separate thread.
 */
#include "tests/support/PrivateNetwork.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr int kCannotMakeNamespace = 77;
constexpr const char kSkipPrefix[] = "skip: ";

// In a new namespace lo starts out down, and even 127.x addresses cannot be reached until it is
// up. The flags are read first so that only IFF_UP is added to them.
bool LoopbackUp() {
    const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0) {
        return false;
    }
    ifreq request{};
    std::strcpy(request.ifr_name, "lo");
    bool up = ioctl(probe, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    up = up && ioctl(probe, SIOCSIFFLAGS, &request) == 0;
    close(probe);
    return up;
}

void WriteAll(int fd, const std::string &text) {
    size_t at = 0;
    // A pipe may take only part of the text at once, so the rest is offered again.
    while (at < text.size()) {
        const ssize_t wrote = write(fd, text.data() + at, text.size() - at);
        if (wrote <= 0) {
            return;
        }
        at += static_cast<size_t>(wrote);
    }
}

}  // namespace

std::string SkipText(const std::string &why) {
    return kSkipPrefix + why;
}

PrivateRun RunInPrivateNetwork(const std::function<std::string()> &body) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        return {false, "no pipe for the child's report"};
    }
    const pid_t child = fork();
    if (child < 0) {
        return {false, "fork failed"};
    }
    if (child == 0) {
        close(report[0]);
        if (unshare(CLONE_NEWNET) != 0 || !LoopbackUp()) {
            _exit(kCannotMakeNamespace);
        }
        WriteAll(report[1], body());
        // _exit leaves out the exit handlers and the output buffers copied from the parent, which
        // would otherwise run and be printed twice.
        _exit(0);
    }
    // With the parent's own writing end open, the read below would never see the end of the
    // report.
    close(report[1]);
    std::string text;
    char buffer[1024];
    ssize_t got = 0;
    // The report is read to its end before waitpid: a child with more text than the pipe holds
    // would block in write while the parent waited for its exit.
    while ((got = read(report[0], buffer, sizeof buffer)) != 0) {
        if (got > 0) {
            text.append(buffer, static_cast<size_t>(got));
        } else if (errno != EINTR) {
            break;
        }
    }
    close(report[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
        return {false, "the child ended by signal " + std::to_string(WTERMSIG(status))};
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotMakeNamespace) {
        return {true, "no private network namespace here (needs root)"};
    }
    if (text.rfind(kSkipPrefix, 0) == 0) {
        // sizeof counts the closing zero of the array: 7 - 1 leaves the 6 characters of the prefix
        // to cut off.
        return {true, text.substr(sizeof kSkipPrefix - 1)};
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return {false, "the child ended with status " + std::to_string(WEXITSTATUS(status)) +
                           (text.empty() ? "" : ": " + text)};
    }
    return {false, text};
}

void ExpectPassed(const PrivateRun &run) {
    if (run.skipped) {
        GTEST_SKIP() << run.failure;
    }
    EXPECT_EQ(run.failure, "");
}

bool EnterPrivateNetwork() {
    return unshare(CLONE_NEWNET) == 0 && LoopbackUp();
}

bool SetUpNetwork(const std::string &command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

PeerNetwork::PeerNetwork() {
    int ready[2];
    int release[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        return;
    }
    if (pipe2(release, O_CLOEXEC) != 0) {
        close(ready[0]);
        close(ready[1]);
        return;
    }
    holder_ = fork();
    if (holder_ == 0) {
        // Holds the namespace by its pid for `ip link ... netns PID` until released.
        close(ready[0]);
        // The helper's copy of the writing end must go, or its read below would never end when the
        // parent closes its own.
        close(release[1]);
        const char made = unshare(CLONE_NEWNET) == 0 ? 1 : 0;
        ssize_t ignored = write(ready[1], &made, 1);
        (void)ignored;
        char byte = 0;
        while (read(release[0], &byte, 1) < 0 && errno == EINTR) {
        }
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char made = 0;
    // Waits for the helper's byte, which comes after unshare; opened earlier, the path would still
    // lead to the namespace shared with the test.
    if (holder_ > 0 && read(ready[0], &made, 1) == 1 && made == 1) {
        namespaceFd_ =
            open(("/proc/" + std::to_string(holder_) + "/ns/net").c_str(), O_RDONLY | O_CLOEXEC);
    }
    close(ready[0]);
}

PeerNetwork::~PeerNetwork() {
    if (namespaceFd_ >= 0) {
        close(namespaceFd_);
    }
    // This ends the helper's read and so the helper; waiting for it first would hang.
    if (release_ >= 0) {
        close(release_);
    }
    if (holder_ > 0) {
        while (waitpid(holder_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

void PeerNetwork::Run(const std::function<void()> &body) const {
    // setns moves only the calling thread, so a new one is used and the test's own thread stays
    // where it is. body is left out when the namespace cannot be entered, so check ok() first.
    std::thread([&] {
        if (setns(namespaceFd_, CLONE_NEWNET) == 0) {
            body();
        }
    }).join();
}

bool DropNetworkAdminRight() {
    // For root, starting a program grants the rights anew up to the bounding set, so the right has
    // to leave that set too.
    if (prctl(PR_CAPBSET_DROP, CAP_NET_ADMIN, 0, 0, 0) != 0) {
        return false;
    }
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, data) != 0) {
        return false;
    }
    const unsigned word = CAP_NET_ADMIN / 32;
    // Rights are kept as bits in 32-bit words: CAP_NET_ADMIN is 12, so it is bit 12 of word 0, the
    // mask 0x1000.
    const uint32_t bit = 1u << (CAP_NET_ADMIN % 32);
    data[word].effective &= ~bit;
    data[word].permitted &= ~bit;
    data[word].inheritable &= ~bit;
    return syscall(SYS_capset, &header, data) == 0 &&
           prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) == 0;
}
