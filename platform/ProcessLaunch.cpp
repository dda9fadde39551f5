/*
 * Starts programs by fork and exec, either detached or waited for with a time limit. Both ways
 * learn of a failed exec through a close-on-exec pipe, which the parent reads after closing its
 * own write end. A replaceable handler, guarded by a mutex, can take over detached launches;
 * RunToEnd does not consult it.
 */
#include "platform/ProcessLaunch.h"

#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

namespace {
std::mutex handlerMutex;
LaunchHandler handler;

// fork, then fork again so that the program is re-parented to init at once; a pipe
// closed on exec tells whether the exec succeeded.
bool LaunchWithSystem(const LaunchRequest &request) {
    // Built before the fork, so that the child need not allocate. The pointers borrow the
    // request's strings, and execv leaves them unchanged despite the cast.
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(request.program.c_str()));
    for (const std::string &argument : request.arguments) {
        argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        close(report[0]);
        setsid();
        const pid_t grandchild = fork();
        if (grandchild != 0) {
            // The middle process exits at once, and its code tells the parent whether the second
            // fork worked.
            _exit(grandchild < 0 ? 1 : 0);
        }
        execv(argv[0], argv.data());
        const int failure = errno;
        ssize_t ignored = write(report[1], &failure, sizeof failure);
        (void)ignored;
        _exit(127);
    }
    // While the parent held this end open, the read below would never see the end of the pipe.
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int failure = 0;
    ssize_t got = 0;
    do {
        got = read(report[0], &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    const bool forked = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // End of file alone is not enough: a failed second fork also closes the pipe without a report,
    // hence the check of the exit code.
    return forked && got == 0;
}
}  // namespace

bool LaunchDetached(const LaunchRequest &request) {
    LaunchHandler current;
    {
        std::lock_guard lock(handlerMutex);
        // Copied under the lock but called outside it, so a handler may itself call
        // SetLaunchHandler without a deadlock.
        current = handler;
    }
    if (current) {
        return current(request);
    }
    return LaunchWithSystem(request);
}

void SetLaunchHandler(LaunchHandler replacement) {
    std::lock_guard lock(handlerMutex);
    handler = std::move(replacement);
}

int RunToEnd(const LaunchRequest &request, int limitMilliseconds) {
    std::vector<char *> argv = ArgumentVector(request);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        return -1;
    }
    const pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return -1;
    }
    if (child == 0) {
        close(report[0]);
        ExecInChild(argv.data(), -1, report[1]);
    }
    close(report[1]);
    const int failure = ReadExecReport(report[0]);
    close(report[0]);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMilliseconds);
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child || (ended < 0 && errno != EINTR)) {
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            // The killed child is still waited for, so that it does not stay a zombie.
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            return -2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Looked at only here, after the loop has reaped the child whose exec failed.
    if (failure != 0) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}
