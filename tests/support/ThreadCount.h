#pragma once

#include <cstddef>
#include <string>

// The threads the process has now (the entries of /proc/self/task), to see that a worker
// has gone; with a name, only the threads of that name (as the worker set it).
size_t ThreadCount();
size_t ThreadCount(const std::string &name);
