#pragma once

#include <functional>
#include <string>
#include <vector>

// Starting another program without waiting for it. The program is run directly with the
// given argument vector (never through a shell); a relative program path is taken from
// the current working folder. The started process is detached: it has its own session
// and is never left behind as a zombie of ours.
struct LaunchRequest {
    std::string program;
    std::vector<std::string> arguments;
};

// True when the process was started. A program that cannot be executed gives false.
bool LaunchDetached(const LaunchRequest &request);

// Tests replace the launcher: the handler receives each request instead of the system
// and its result is returned. An empty handler puts the system's launcher back.
using LaunchHandler = std::function<bool(const LaunchRequest &)>;
void SetLaunchHandler(LaunchHandler handler);
