#pragma once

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
