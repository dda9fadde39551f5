#pragma once

#include <functional>
#include <string>
#include <vector>

// Starting other programs. A program is run directly with the given argument vector
// (never through a shell); a relative program path is taken from the current working
// folder.
struct LaunchRequest {
    std::string program;
    std::vector<std::string> arguments;
};

// Starts the program without waiting for it. The started process is detached: it has its
// own session and is never left behind as a zombie of ours. True when the process was
// started; a program that cannot be executed gives false.
bool LaunchDetached(const LaunchRequest &request);

// Runs a program to its end (standard output and error are the program's own) and gives
// its exit status; -1 when it could not be started, -2 when it was killed, by us after
// limitMilliseconds or by a signal.
int RunToEnd(const LaunchRequest &request, int limitMilliseconds);

// Tests replace the detached launcher: the handler receives each request instead of the
// system and its result is returned. An empty handler puts the system's launcher back.
using LaunchHandler = std::function<bool(const LaunchRequest &)>;
void SetLaunchHandler(LaunchHandler handler);
