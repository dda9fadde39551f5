#pragma once

#include "platform/ProcessLaunch.h"

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

// A program whose output is shown as it comes, such as a continuous ping: its standard
// output and error go into one pipe that the owner reads, its standard input is
// /dev/null, and it runs in a process group of its own, so that a Ctrl+C typed in the
// terminal the program was started from does not reach it. It never outlives its owner.
class WatchedProcess {
  public:
    WatchedProcess() = default;
    ~WatchedProcess();
    WatchedProcess(const WatchedProcess &) = delete;
    WatchedProcess &operator=(const WatchedProcess &) = delete;

    // Starts the request, as the watch handler has it (below). False, with the error
    // number, when it cannot be started; one start per object.
    bool Start(const LaunchRequest &request, int &error);
    // The read end of the output pipe (non-blocking), or -1 before the start and after the end.
    int outputFd() const { return output_; }
    // What the program has written since the last call. Once its output has closed it is
    // reaped (killed when it has not ended within a second) and ended is set.
    std::string ReadOutput(bool &ended);
    // Asks it to stop, as Ctrl+C does; ping then prints its summary and ends.
    void Interrupt();
    // Interrupts it, waits up to grace for it to end, kills it otherwise, and reaps it.
    void End(std::chrono::milliseconds grace);
    bool running() const { return pid_ > 0; }
    // The exit status once ended; -1 when it was ended by a signal.
    int exitStatus() const { return exitStatus_; }

  private:
    void Signal(int signalNumber);
    void Reap(std::chrono::milliseconds grace);
    void CloseOutput();

    pid_t pid_ = -1;
    int output_ = -1;
    int exitStatus_ = -1;
};

// Tests put another program in the place of the one asked for: the handler receives each
// request and returns the one to start. An empty handler starts requests as they are.
using WatchHandler = std::function<LaunchRequest(const LaunchRequest &)>;
void SetWatchHandler(WatchHandler handler);
