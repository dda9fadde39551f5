/*
 * Runs one program in its own process group and lets the owner read its output without blocking.
 * Start forks and keeps the pid and the read end of the pipe; ReadOutput drains that pipe and, at
 * its end, reaps the program, while End interrupts, reaps and closes. A pid_ above 0 means a child
 * not yet reaped, and output_ at 0 or above an open pipe; Reap and CloseOutput reset them to -1,
 * so calling End again, or destroying the object afterwards, does nothing more.
 */
#include "platform/WatchedProcess.h"

#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

namespace {
std::mutex handlerMutex;
WatchHandler handler;

constexpr auto kGraceAfterOutputEnds = std::chrono::seconds(1);
}  // namespace

void SetWatchHandler(WatchHandler replacement) {
    std::lock_guard lock(handlerMutex);
    handler = std::move(replacement);
}

WatchedProcess::~WatchedProcess() {
    End(std::chrono::seconds(1));
}

bool WatchedProcess::Start(const LaunchRequest &asked, int &error) {
    error = 0;
    if (pid_ > 0 || output_ >= 0) {
        error = EBUSY;
        return false;
    }
    LaunchRequest request = asked;
    {
        std::lock_guard lock(handlerMutex);
        if (handler) {
            // The handler runs with the lock held, so it must not call SetWatchHandler itself.
            request = handler(asked);
        }
    }
    // Built before the fork, because the child of a process with several threads must not allocate
    // memory before its exec.
    std::vector<char *> argv = ArgumentVector(request);
    int output[2];
    int report[2];
    if (pipe2(output, O_CLOEXEC) != 0) {
        error = errno;
        return false;
    }
    if (pipe2(report, O_CLOEXEC) != 0) {
        error = errno;
        close(output[0]);
        close(output[1]);
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        error = errno;
        for (int fd : {output[0], output[1], report[0], report[1]}) {
            close(fd);
        }
        return false;
    }
    if (child == 0) {
        setpgid(0, 0);
        close(output[0]);
        close(report[0]);
        ExecInChild(argv.data(), output[1], report[1]);
    }
    // Set by both sides, so that the group exists whichever runs first.
    setpgid(child, child);
    // While the parent held a write end of the output pipe, ReadOutput would never see the end of
    // the output.
    close(output[1]);
    close(report[1]);
    const int failure = ReadExecReport(report[0]);
    close(report[0]);
    // Set before the failure is looked at, because Reap works on pid_ and the child has to be
    // collected in that case too.
    pid_ = child;
    if (failure != 0) {
        close(output[0]);
        Reap(kGraceAfterOutputEnds);
        error = failure;
        return false;
    }
    output_ = output[0];
    // This affects the read end alone; the program still writes to an ordinary blocking pipe.
    fcntl(output_, F_SETFL, fcntl(output_, F_GETFL) | O_NONBLOCK);
    return true;
}

std::string WatchedProcess::ReadOutput(bool &ended) {
    std::string text;
    ended = false;
    if (output_ < 0) {
        ended = pid_ <= 0;
        return text;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(output_, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Nothing more for now, but some process still holds the write end, which may also be one
        // that the program started.
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return text;
        }
        break;  // end of output, or the pipe failed
    }
    CloseOutput();
    Reap(kGraceAfterOutputEnds);
    ended = true;
    return text;
}

void WatchedProcess::Interrupt() {
    Signal(SIGINT);
}

// The whole group: a stand-in script and what it started end together.
void WatchedProcess::Signal(int signalNumber) {
    // The test matters beyond saving a call: with pid_ at -1, the fallback kill would signal every
    // process this user may signal.
    if (pid_ > 0 && kill(-pid_, signalNumber) != 0) {
        kill(pid_, signalNumber);
    }
}

void WatchedProcess::End(std::chrono::milliseconds grace) {
    // The pipe stays open until the program is gone, so that a last summary does not run into a
    // closed pipe. Output not read by then is lost.
    Interrupt();
    Reap(grace);
    CloseOutput();
}

void WatchedProcess::Reap(std::chrono::milliseconds grace) {
    if (pid_ <= 0) {
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + grace;
    int status = 0;
    for (;;) {
        // Polled every 5 ms, since waitpid has no timeout; 0 means still running. The calling
        // thread is held for up to grace.
        const pid_t got = waitpid(pid_, &status, WNOHANG);
        if (got == pid_ || (got < 0 && errno != EINTR)) {
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            Signal(SIGKILL);
            while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Once reaped, the number can be given to another process, so it must not be signalled again.
    pid_ = -1;
}

void WatchedProcess::CloseOutput() {
    if (output_ >= 0) {
        close(output_);
        output_ = -1;
    }
}
