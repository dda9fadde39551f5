/*
 * Runs real programs through WatchedProcess and RunToEnd and checks what comes back: the output
 * text, the exit status, or the error number when nothing was started. Where a test needs a
 * particular behaviour, it writes a small shell script into a temporary folder, starts it and
 * polls its output through ReadToEnd. Tests that stop a program wait for a sign in its output
 * first, because a signal sent at once could arrive before the script has set its trap.
 */
#include "platform/WatchedProcess.h"

#include "tests/support/TempFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>

namespace {
using namespace std::chrono_literals;

// Reads until the program's output ends; false when 20 s went by first.
bool ReadToEnd(WatchedProcess &process, std::string &text,
               const std::function<bool(const std::string &)> &until = {}) {
    // The steady clock keeps the limit right even when the system's time is set meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        bool ended = false;
        // The output may come in pieces, so they are joined and until is given the whole text so
        // far.
        text += process.ReadOutput(ended);
        // True does not tell which of the two happened; a caller that must know asks running()
        // afterwards, as the ping test does.
        if (ended || (until && until(text))) {
            return true;
        }
        std::this_thread::sleep_for(2ms);
    }
    return false;
}

// The file name is fixed, so a folder holds one script at a time, and the folder must live as long
// as the program started from it.
std::string Script(const TempFolder &folder, const std::string &body) {
    std::string path = folder.file("stand-in.sh");
    // The temporary stream closes at the end of this statement. The text is then written out
    // before the start, and the kernel does not refuse the script as a file still open for
    // writing.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0700);
    return path;
}

struct RunCase {
    const char *name;
    LaunchRequest request;
    int limitMilliseconds;
    // The program's own status from 0 up; the table expects -1 for a program that cannot be
    // started and -2 for one stopped at its limit.
    int expected;
};

// GoogleTest finds this by argument lookup; without it a failing case would be shown as the raw
// bytes of the struct.
void PrintTo(const RunCase &test, std::ostream *os) {
    *os << test.name;
}

class RunToEndTable : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunToEndTable, GivesTheExitStatusOrWhyThereIsNone) {
    EXPECT_EQ(RunToEnd(GetParam().request, GetParam().limitMilliseconds), GetParam().expected);
}

// /bin/test compares "a b" with "a b" and gives 0 only when each argument arrives whole: split at
// the spaces it would get five words and fail. The sleep of 30 s against a limit of 100 ms leaves
// no doubt which ends first.
INSTANTIATE_TEST_SUITE_P(
    Programs, RunToEndTable,
    ::testing::Values(RunCase{"Succeeds", {"/bin/true", {}}, 10000, 0},
                      RunCase{"Fails", {"/bin/false", {}}, 10000, 1},
                      RunCase{"ArgumentsAsTheyAre", {"/bin/test", {"a b", "=", "a b"}}, 10000, 0},
                      RunCase{"Missing", {"/nonexistent/program", {}}, 10000, -1},
                      RunCase{"KilledAfterItsLimit", {"/bin/sleep", {"30"}}, 100, -2}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(WatchedProcessTest, ShowsStandardOutputAndErrorAndTheStatus) {
    TempFolder folder;
    WatchedProcess process;
    int error = 0;
    // The argument holds a space, a semicolon and a command substitution; it comes back unchanged
    // only if no shell reads it on the way to the script.
    ASSERT_TRUE(process.Start(
        {Script(folder, "echo \"$1\"; echo to-error >&2; exit 3"), {"a b;$(touch x)"}}, error));
    std::string text;
    ASSERT_TRUE(ReadToEnd(process, text));
    EXPECT_EQ(text, "a b;$(touch x)\nto-error\n");
    EXPECT_EQ(process.exitStatus(), 3);
    EXPECT_FALSE(process.running());
    EXPECT_EQ(process.outputFd(), -1);
}

TEST(WatchedProcessTest, InterruptEndsAProgramThatRunsUntilStopped) {
    TempFolder folder;
    WatchedProcess process;
    int error = 0;
    ASSERT_TRUE(process.Start(
        {Script(folder, "trap 'echo summary; exit 0' INT; echo started; while :; do sleep 1; done"),
         {}},
        error));
    std::string text;
    // The script prints "started" after its trap is set, so the first output means that the
    // interrupt will be handled.
    ASSERT_TRUE(ReadToEnd(process, text, [](const std::string &t) { return !t.empty(); }));
    process.Interrupt();
    // The shell runs its trap once the current sleep has returned, so the summary can take up to a
    // second.
    ASSERT_TRUE(ReadToEnd(process, text));
    EXPECT_EQ(text, "started\nsummary\n");
    EXPECT_EQ(process.exitStatus(), 0);
}

TEST(WatchedProcessTest, EndKillsAProgramThatIgnoresTheInterrupt) {
    TempFolder folder;
    WatchedProcess process;
    int error = 0;
    ASSERT_TRUE(process.Start(
        {Script(folder, "trap '' INT; echo started; while :; do sleep 1; done"), {}}, error));
    std::string text;
    ASSERT_TRUE(ReadToEnd(process, text, [](const std::string &t) { return !t.empty(); }));
    // The script ignores the interrupt for good, so it can only be gone after this by being
    // killed, and -1 stands for the exit status it never gave.
    process.End(100ms);
    EXPECT_FALSE(process.running());
    EXPECT_EQ(process.exitStatus(), -1);
}

TEST(WatchedProcessTest, TheProgramGetsNoneOfOurDescriptors) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);  // without close-on-exec, as a careless opening would be
    // F_DUPFD takes the lowest free number from 50 up and leaves close-on-exec off. A number that
    // high cannot be mistaken for one that ls opens itself.
    const int inherited = fcntl(pipeEnds[0], F_DUPFD, 50);
    ASSERT_GE(inherited, 50);
    WatchedProcess process;
    int error = 0;
    ASSERT_TRUE(process.Start({"/bin/ls", {"/proc/self/fd"}}, error));
    std::string text;
    ASSERT_TRUE(ReadToEnd(process, text));
    close(inherited);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    // ls also lists the descriptor with which it reads the folder, so the test looks for 0, 1 and
    // 2 and for the absence of the inherited one, not for an exact list.
    EXPECT_NE(text.find("0\n1\n2\n"), std::string::npos) << text;
    EXPECT_EQ(text.find(std::to_string(inherited) + "\n"), std::string::npos) << text;
}

TEST(WatchedProcessTest, AMissingProgramIsNotStarted) {
    WatchedProcess process;
    int error = 0;
    EXPECT_FALSE(process.Start({"/nonexistent/ping", {"127.0.0.1"}}, error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(process.running());
}

TEST(WatchedProcessTest, TheHandlerPutsAnotherProgramInThePlaceOfTheOneAskedFor) {
    std::vector<LaunchRequest> asked;
    SetWatchHandler([&](const LaunchRequest &request) {
        asked.push_back(request);
        return LaunchRequest{"/bin/echo", {"instead"}};
    });
    WatchedProcess process;
    int error = 0;
    const bool started = process.Start({"/usr/bin/ping", {"192.168.123.100"}}, error);
    // Taken away before the assertion, which leaves the test at once when it fails: the handler
    // refers to the local asked and must not outlive it.
    SetWatchHandler({});
    ASSERT_TRUE(started);
    std::string text;
    ASSERT_TRUE(ReadToEnd(process, text));
    EXPECT_EQ(text, "instead\n");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].program, "/usr/bin/ping");
    EXPECT_EQ(asked[0].arguments, std::vector<std::string>{"192.168.123.100"});
}

// The system's ping, of a loopback address only, as the ping window runs it.
TEST(WatchedProcessTest, ThePingOfLoopbackEndsWithItsSummaryWhenInterrupted) {
    WatchedProcess process;
    int error = 0;
    if (!process.Start({"/usr/bin/ping", {"127.111.9.1"}}, error)) {
        GTEST_SKIP() << "no /usr/bin/ping here (package iputils-ping)";
    }
    std::string text;
    ASSERT_TRUE(ReadToEnd(process, text, [](const std::string &t) {
        return t.find("bytes from 127.111.9.1") != std::string::npos;
    }));
    // The wait above also succeeds when ping ends by itself, for instance without the right to
    // open its socket; only a ping still running can be interrupted.
    if (!process.running()) {
        GTEST_SKIP() << "ping may not ping here: " << text;
    }
    process.Interrupt();
    ASSERT_TRUE(ReadToEnd(process, text));
    EXPECT_NE(text.find("--- 127.111.9.1 ping statistics ---"), std::string::npos) << text;
    EXPECT_EQ(process.exitStatus(), 0);
}

}  // namespace
