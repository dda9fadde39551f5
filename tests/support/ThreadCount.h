#pragma once

#include <cstddef>
#include <string>

// The threads of the process with this name (as a worker set it), from /proc/self/task,
// to see that a worker has gone.
size_t ThreadCount(const std::string &name);
