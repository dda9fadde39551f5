/*
 * Runs the program as a child process, either to its end in one call or beside the test as a
 * session, and gathers its output and exit status. Both ways start it through Spawn, which puts
 * the given descriptors in place as 0, 1 and 2, and both reap it through ExitStatusOf. After Spawn
 * the parent closes its copies of the child's ends, because a write end left open here would keep
 * the end of the output from ever being seen. Reading runs against a deadline, after which the
 * child is killed.
 */
#include "tests/cli/CliProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char **environ;

namespace {

// An upper bound for a loaded machine; a run that takes longer has hung.
constexpr auto kPatience = std::chrono::seconds(120);

// Starts the program on the three descriptors as its standard input, output and error;
// -1 when it could not be started.
pid_t Spawn(const std::vector<std::string> &arguments, const std::vector<std::string> &environment,
            int in, int out, int err) {
    // A program that ends without reading all its input must not end the test with it;
    // the program itself gets the default handling back.
    static const bool pipeSignalIgnored = signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)pipeSignalIgnored;
    // The child's copies made by dup2 do not carry the close-on-exec flag, so 0, 1 and 2 survive
    // the start of the program while the O_CLOEXEC originals are closed by it.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    // posix_spawn takes pointers to mutable characters, so the strings are copied. The pointers
    // are collected only after the insert, which may move the strings, and the copies must live
    // until the call returns.
    std::vector<std::string> argv = arguments;
    argv.insert(argv.begin(), KORVEX_CLI_EXE);
    std::vector<char *> argp;
    for (std::string &argument : argv) {
        argp.push_back(argument.data());
    }
    argp.push_back(nullptr);
    std::vector<std::string> env = environment;
    std::vector<char *> envp;
    for (char **entry = environ; *entry; ++entry) {
        envp.push_back(*entry);
    }
    for (std::string &entry : env) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A signal that is ignored stays ignored in a started program, so SIGPIPE is named for a
    // reset. The set counts only together with the flag POSIX_SPAWN_SETSIGDEF.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argp[0], &actions, &attributes, argp.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// A pseudo-terminal as a pair like pipe2's: ends[0] the side the test reads, ends[1] the
// terminal the program writes to. 0 when made.
int OpenTerminal(int ends[2]) {
    ends[0] = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The other side of the pair can be opened only after grantpt and unlockpt have succeeded.
    if (ends[0] < 0 || grantpt(ends[0]) != 0 || unlockpt(ends[0]) != 0) {
        return -1;
    }
    const char *name = ptsname(ends[0]);
    ends[1] = name != nullptr ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    const winsize size{24, 60, 0, 0};
    // The size is set before the program starts, so that it already finds 60 columns when it draws
    // its first line.
    return ends[1] >= 0 && ioctl(ends[1], TIOCSWINSZ, &size) == 0 ? 0 : -1;
}

// Waits for the child and reaps it. A child ended by a signal, such as the SIGKILL after the time
// limit, gives -1 and not a status of its own.
int ExitStatusOf(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

CliResult RunCli(const std::vector<std::string> &arguments, const std::string &input,
                 const std::vector<std::string> &environment) {
    CliResult result;
    int in[2], out[2], err[2];
    // Without O_CLOEXEC the child would inherit in[1] too, and by holding the write end of its own
    // input it would never see that input end.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        return result;
    }
    const pid_t pid = Spawn(arguments, environment, in[0], out[1], err[1]);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        return result;
    }

    // Feeds the input while reading both outputs, so that no pipe fills up and blocks.
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    size_t fed = 0;
    int inFd = in[1];
    // Closing the write end at once lets a program that reads its input see the end of it
    // immediately.
    if (input.empty()) {
        close(inFd);
        inFd = -1;
    }
    int outFd = out[0];
    int errFd = err[0];
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (outFd >= 0 || errFd >= 0) {
        // poll passes over negative descriptors and reports no events for them, so ends already
        // closed can keep their places in the array.
        pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {inFd, POLLOUT, 0}};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || poll(fds, 3, int(left.count())) <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        for (int i = 0; i < 2; ++i) {
            int &fd = i == 0 ? outFd : errFd;
            // Any event leads to a read, not only POLLIN: when the program closes its end, POLLHUP
            // may come alone, and the read then returns 0 and the descriptor is retired.
            if (fd >= 0 && fds[i].revents != 0) {
                char buffer[65536];
                const ssize_t got = read(fd, buffer, sizeof buffer);
                if (got <= 0) {
                    close(fd);
                    fd = -1;
                } else {
                    (i == 0 ? result.out : result.err).append(buffer, size_t(got));
                }
            }
        }
        // If the program has closed its input, the write fails instead of raising SIGPIPE, and the
        // rest of the input is dropped. A partial write moves fed on, and the next round continues
        // from there.
        if (inFd >= 0 && fds[2].revents != 0) {
            const ssize_t wrote = write(inFd, input.data() + fed, input.size() - fed);
            if (wrote > 0) {
                fed += size_t(wrote);
            }
            if (wrote < 0 || fed == input.size()) {
                close(inFd);
                inFd = -1;
            }
        }
    }
    for (int fd : {inFd, outFd, errFd}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    result.exitStatus = ExitStatusOf(pid);
    return result;
}

// Output and error share one descriptor, which keeps them in the order written. If anything fails
// before the start, both members stay -1, so WaitFor returns false and Signal does nothing.
CliSession::CliSession(const std::vector<std::string> &arguments, Output output) {
    int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int out[2];
    if (in < 0 || (output == Output::Pipe ? pipe2(out, O_CLOEXEC) : OpenTerminal(out)) != 0) {
        return;
    }
    pid_ = Spawn(arguments, {}, in, out[1], out[1]);
    close(in);
    close(out[1]);
    outputFd_ = out[0];
}

CliSession::~CliSession() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        ExitStatusOf(pid_);
    }
    if (outputFd_ >= 0) {
        close(outputFd_);
    }
}

bool CliSession::WaitFor(const std::string &text, size_t from) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    // The search covers the text gathered so far before anything is read, and starts again at from
    // after each piece, so a text split over two reads is still found.
    while (output_.find(text, from) == std::string::npos) {
        if (!ReadSome(deadline)) {
            return false;
        }
    }
    return true;
}

void CliSession::Signal(int signal) {
    if (pid_ > 0) {
        kill(pid_, signal);
    }
}

CliResult CliSession::Finish() {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (ReadSome(deadline)) {
    }
    CliResult result;
    if (pid_ > 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid_, SIGKILL);  // it did not end within the patience
        }
        result.exitStatus = ExitStatusOf(pid_);
        // Once reaped, the number may be given to another process; -1 keeps Signal and the
        // destructor from hitting that one.
        pid_ = -1;
    }
    result.out = output_;
    return result;
}

bool CliSession::ReadSome(std::chrono::steady_clock::time_point deadline) {
    if (outputFd_ < 0) {
        return false;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd readable{outputFd_, POLLIN, 0};
    char buffer[4096];
    const ssize_t got = left.count() > 0 && poll(&readable, 1, int(left.count())) > 0
                            ? read(outputFd_, buffer, sizeof buffer)
                            : -1;
    // End of output, an error and a passed deadline all end the reading for good. On Linux a
    // pseudo-terminal reports an error, not 0, once the program's side is closed, so an error here
    // can be the normal end.
    if (got <= 0) {
        close(outputFd_);
        outputFd_ = -1;
        return false;
    }
    output_.append(buffer, size_t(got));
    return true;
}
