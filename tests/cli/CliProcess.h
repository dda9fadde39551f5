#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// korvex-cli run as a process: started with an argument vector (never a shell), its
// standard input fed, its standard output and error collected until it ends.
struct CliResult {
    int exitStatus = -1;  // -1 when it did not end by itself (it is killed after the limit)
    std::string out;
    std::string err;
};

// environment: "NAME=value" entries added to the test's own.
CliResult RunCli(const std::vector<std::string> &arguments, const std::string &input = "",
                 const std::vector<std::string> &environment = {});

// korvex-cli running beside the test (a command that runs until it is interrupted):
// standard input empty, standard output and error gathered together as they come, through
// a pipe or, as in a technician's shell, a terminal (a pseudo-terminal 60 columns wide).
class CliSession {
  public:
    enum class Output { Pipe, Terminal };
    explicit CliSession(const std::vector<std::string> &arguments, Output output = Output::Pipe);
    // Kills a program that is still running.
    ~CliSession();
    CliSession(const CliSession &) = delete;
    CliSession &operator=(const CliSession &) = delete;

    // Whether the text has come in the output at or after the position; false when the
    // output ended first or the program took too long.
    bool WaitFor(const std::string &text, size_t from = 0);
    const std::string &output() const { return output_; }
    void Signal(int signal);
    // Waits for the program to end (killing it when it does not), with all its output.
    CliResult Finish();

  private:
    bool ReadSome(std::chrono::steady_clock::time_point deadline);

    pid_t pid_ = -1;
    int outputFd_ = -1;
    std::string output_;
};
