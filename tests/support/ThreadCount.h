#pragma once

#include <cstddef>
#include <string>

// The threads of the process with this name (as a worker set it), from /proc/self/task,
// to see that a worker has gone.
size_t ThreadCount(const std::string &name);

// Whether no thread of that name is left. A joined thread can stay listed for a moment
// while the kernel finishes its exit, so this waits up to ten seconds for the list to
// drop it.
bool ThreadsGone(const std::string &name);
