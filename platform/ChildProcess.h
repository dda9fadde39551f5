#pragma once

#include "platform/ProcessLaunch.h"

#include <vector>

// What the program launchers share: the argument vector handed to exec, and the steps a
// child takes between fork and exec.

// Pointers into the request, which must outlive the vector.
std::vector<char *> ArgumentVector(const LaunchRequest &request);

// In the forked child: default signal handling and an empty signal mask, standard input
// from /dev/null, standard output and error into outputFd when it is not -1, every other
// descriptor of ours closed but reportFd (close-on-exec), then exec. When exec fails, the
// error number is written to reportFd and the child ends with 127.
[[noreturn]] void ExecInChild(char *const *argv, int outputFd, int reportFd);

// In the parent: the error number the child reported through the read end of its report
// pipe, or 0 once exec has closed it.
int ReadExecReport(int reportFd);
