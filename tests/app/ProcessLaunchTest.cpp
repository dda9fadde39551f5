/*
 * Launches a real script through LaunchDetached and checks the arguments it was given, then a
 * missing program, then a handler that takes the system's place. The script may still be running
 * when the launch returns, so ReadWhenThere polls for its closing word.
 */
#include "platform/ProcessLaunch.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace {
using namespace std::chrono_literals;

// Rereads the whole file each time, as a half-written one lacks the closing word. After 20 seconds
// the result is empty and the caller's comparison fails.
std::string ReadWhenThere(const std::string &path) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        if (text.str().find("end") != std::string::npos) {
            return text.str();
        }
        std::this_thread::sleep_for(10ms);
    }
    return {};
}

// The arguments reach the program as they are: no shell splits or expands them.
TEST(ProcessLaunch, RunsTheProgramWithItsArgumentsAndNoShell) {
    TempFolder folder;
    const std::string script = folder.file("record.sh");
    const std::string out = folder.file("out.txt");
    {
        // The block closes the script before the launch: Linux refuses to execute a file still
        // open for writing.
        std::ofstream file(script);
        file << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" << out
             << "'\necho end >> '" << out << "'\n";
    }
    ASSERT_EQ(chmod(script.c_str(), 0700), 0);
    ASSERT_TRUE(LaunchDetached({script, {"KORVEXUPDRAVO", "a b;$(touch x)"}}));
    EXPECT_EQ(ReadWhenThere(out), "[KORVEXUPDRAVO][a b;$(touch x)]end\n");
}

TEST(ProcessLaunch, MissingProgramGivesFalse) {
    TempFolder folder;
    EXPECT_FALSE(LaunchDetached({folder.file("myTitle/Updravo"), {"KORVEXUPDRAVO"}}));
}

TEST(ProcessLaunch, HandlerReceivesTheRequestInsteadOfTheSystem) {
    TempFolder folder;
    std::vector<LaunchRequest> seen;
    SetLaunchHandler([&seen](const LaunchRequest &request) {
        seen.push_back(request);
        return true;
    });
    EXPECT_TRUE(LaunchDetached({folder.file("never-run"), {"token"}}));
    // Removed before the ASSERT, which could otherwise end the test with a handler that refers to
    // the destroyed seen.
    SetLaunchHandler({});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].program, folder.file("never-run"));
    EXPECT_EQ(seen[0].arguments, std::vector<std::string>{"token"});
    // Without the handler the launch goes to the system again, where the program does not exist.
    EXPECT_FALSE(LaunchDetached({folder.file("never-run"), {}}));
}
}  // namespace
