/*
 * Supplies the steps around fork and exec for starting another program. The child puts its signals
 * and descriptors in order and then execs, while the parent learns from a pipe whether that
 * worked. The parent must close its own copy of the write end before reading, or the read never
 * ends.
 */
#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

std::vector<char *> ArgumentVector(const LaunchRequest &request) {
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(request.program.c_str()));
    for (const std::string &argument : request.arguments) {
        argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);
    return argv;
}

void ExecInChild(char *const *argv, int outputFd, int reportFd) {
    for (int signalNumber : {SIGINT, SIGTERM, SIGPIPE, SIGCHLD, SIGHUP, SIGQUIT}) {
        signal(signalNumber, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int nothing = open("/dev/null", O_RDONLY);
    if (nothing >= 0 && nothing != STDIN_FILENO) {
        dup2(nothing, STDIN_FILENO);
        close(nothing);
    }
    if (outputFd >= 0) {
        dup2(outputFd, STDOUT_FILENO);
        dup2(outputFd, STDERR_FILENO);
        if (outputFd > STDERR_FILENO) {
            close(outputFd);
        }
    }
    // Printer ports, sockets and the device watcher are the program's, not the child's.
    const unsigned firstFree = STDERR_FILENO + 1;
    const unsigned report = static_cast<unsigned>(reportFd);
    // With reportFd 7 this closes 3 to 6 and the call below closes 8 upwards. With reportFd 3
    // there is nothing in between.
    if (report > firstFree) {
        close_range(firstFree, report - 1, 0);
    }
    close_range(report + 1, ~0U, 0);
    execv(argv[0], argv);
    const int failure = errno;
    ssize_t ignored = write(reportFd, &failure, sizeof failure);
    (void)ignored;
    // Skips the exit handlers and stdio buffers inherited from the parent, which exit would run
    // and flush a second time.
    _exit(127);
}

int ReadExecReport(int reportFd) {
    int failure = 0;
    ssize_t got = 0;
    do {
        got = read(reportFd, &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(sizeof failure) ? failure : 0;
}
