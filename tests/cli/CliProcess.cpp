#include "tests/cli/CliProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char **environ;

namespace {

// An upper bound for a loaded machine; a run that takes longer has hung.
constexpr auto kPatience = std::chrono::seconds(120);

}  // namespace

CliResult RunCli(const std::vector<std::string> &arguments, const std::string &input,
                 const std::vector<std::string> &environment) {
    // A program that ends without reading all its input must not end the test with it;
    // the program itself gets the default handling back.
    static const bool pipeSignalIgnored = signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)pipeSignalIgnored;
    CliResult result;
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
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
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argp[0], &actions, &attributes, argp.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        return result;
    }

    // Feeds the input while reading both outputs, so that no pipe fills up and blocks.
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    size_t fed = 0;
    int inFd = in[1];
    if (input.empty()) {
        close(inFd);
        inFd = -1;
    }
    int outFd = out[0];
    int errFd = err[0];
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (outFd >= 0 || errFd >= 0) {
        pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {inFd, POLLOUT, 0}};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || poll(fds, 3, int(left.count())) <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        for (int i = 0; i < 2; ++i) {
            int &fd = i == 0 ? outFd : errFd;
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
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    }
    return result;
}
