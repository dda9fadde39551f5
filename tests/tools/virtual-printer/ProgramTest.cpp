// The korvex-virtual-printer program itself: what it names on standard error, its
// control lines on standard input, and a clean end on SIGTERM and SIGINT.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

// POSIX leaves it to the program to declare this; it hands the test's own environment on to the
// spawned program.
extern char **environ;

namespace {

constexpr int kPatienceMs = 20000;  // an upper bound for a loaded machine
#ifdef KORVEX_VPRINTER_DRAWS
// Decides whether the rendering run below expects a picture.
constexpr bool kProgramDraws = true;
#else
constexpr bool kProgramDraws = false;  // built without Qt
#endif

std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs the program as a child with its standard streams on pipes, and owns the child and this
// side's three pipe ends. pid_ is positive only while there is a child to reap: Signal and Wait
// reap it and set -1, so a test calls just one of them, once.
class Program {
  public:
    // With a descriptor limit, the program starts with it as its RLIMIT_NOFILE.
    explicit Program(std::vector<std::string> args, rlim_t descriptorLimit = 0) {
        int in[2], out[2], err[2];
        // Close-on-exec keeps the original pipe descriptors out of the child; the copies made by
        // dup2 as 0, 1 and 2 do not carry the flag. A child holding the write end of its own
        // standard input would not see it end.
        EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
        EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
        EXPECT_EQ(pipe2(err, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        // The path goes in before the pointers are taken, as inserting moves the strings. argv
        // points into args, which must stay unchanged until the spawn.
        args.insert(args.begin(), KORVEX_VPRINTER_EXE);
        std::vector<char *> argv;
        argv.reserve(args.size() + 1);
        for (std::string &arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        // The child inherits the limit; this process has its own back at once, and
        // opens nothing in between.
        rlimit own{};
        getrlimit(RLIMIT_NOFILE, &own);
        if (descriptorLimit > 0) {
            // Only the soft limit is lowered. With the hard limit kept, this process may raise its
            // own again without privileges.
            const rlimit lowered{descriptorLimit, own.rlim_max};
            EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
        }
        EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
        setrlimit(RLIMIT_NOFILE, &own);
        posix_spawn_file_actions_destroy(&actions);
        // The child has its copies now. While this process kept out[1] or err[1] open, reading the
        // other end would not report the end of the stream after the child exits.
        close(in[0]);
        close(out[1]);
        close(err[1]);
        stdin_ = in[1];
        stdout_ = out[0];
        stderr_ = err[0];
    }
    ~Program() {
        // Reached with a live child when a failed assertion leaves the test early; killing and
        // reaping it leaves neither a running program nor a zombie behind.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(stdin_);
        close(stdout_);
        close(stderr_);
    }

    // Reads the stream until a line containing text arrives; returns everything read.
    static std::string ReadUntil(int fd, std::string &buffer, const std::string &text) {
        // The whole buffer is searched, so text that came with an earlier call counts at once, and
        // text split between two reads is still found. The patience applies to each wait, not to
        // the call as a whole. On a timeout, an error or the end of the stream, what has arrived
        // is returned for the test to judge.
        while (buffer.find(text) == std::string::npos) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, kPatienceMs) <= 0) {
                break;
            }
            char chunk[512];
            const ssize_t n = read(fd, chunk, sizeof chunk);
            if (n <= 0) {
                break;
            }
            buffer.append(chunk, static_cast<size_t>(n));
        }
        return buffer;
    }
    std::string Errors(const std::string &text) { return ReadUntil(stderr_, errors_, text); }
    std::string Output(const std::string &text) { return ReadUntil(stdout_, output_, text); }
    void Say(const std::string &line) {
        // A failed assertion here returns from Say only; the calling test goes on.
        ASSERT_EQ(write(stdin_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }
    int Signal(int signal) {
        // A program that never started has no pid; kill(-1) would signal every process.
        if (pid_ <= 0) {
            ADD_FAILURE() << "the program did not start";
            return -1;
        }
        kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        // The pid is free for reuse once reaped, so the destructor must no longer send it a
        // signal. The status is returned raw, for WIFEXITED and WEXITSTATUS.
        pid_ = -1;
        return status;
    }
    // The processor time the program has used so far, in clock ticks.
    long ProcessorTicks() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
        const std::string stat((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        // After the command name in parentheses: state is field 3, utime 14, stime 15.
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        long ticks = 0;
        // Fields 3 to 13 are read and dropped; a utime of 12 and a stime of 3 give 15.
        for (int number = 3; number <= 15 && fields >> field; ++number) {
            if (number >= 14) {
                ticks += std::stol(field);
            }
        }
        return ticks;
    }
    int Wait() {
        if (pid_ <= 0) {
            ADD_FAILURE() << "the program did not start";
            return -1;
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

  private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    int stderr_ = -1;
    std::string errors_;
    std::string output_;
};

TEST(ProgramTest, NamesItsPortsAndEndsCleanlyOnSigterm) {
    TempFolder folder;
    Program program({"--bind", "127.20.5.1", "--print-port", "0", "--status-port", "0",
                     "--discovery-port", "0", "--device", folder.file("lp0"), "--out",
                     folder.file("out")});
    // Once this text has arrived, the ports and the device are looked up in everything read up to
    // then.
    const std::string errors = program.Errors("ready");
    EXPECT_NE(errors.find("print port 127.20.5.1:"), std::string::npos) << errors;
    EXPECT_NE(errors.find("status port 127.20.5.1:"), std::string::npos) << errors;
    EXPECT_NE(errors.find("discovery port 127.20.5.1:"), std::string::npos) << errors;
    EXPECT_NE(errors.find("device " + folder.file("lp0")), std::string::npos) << errors;
    EXPECT_TRUE(std::filesystem::exists(folder.file("lp0")));
    const int status = program.Signal(SIGTERM);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The device entry exists only while the program runs, whereas the state file outlives it,
    // with no temporary file left beside it.
    EXPECT_FALSE(std::filesystem::exists(folder.file("lp0")));
    EXPECT_TRUE(std::filesystem::exists(folder.file("out/state.json")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("out/state.json.tmp")));
}

TEST(ProgramTest, ControlLinesOnStandardInputChangeTheStatus) {
    Program program({"--bind", "127.20.5.2", "--print-port", "0", "--status-port", "0",
                     "--discovery-port", "off", "--offline"});
    program.Errors("ready");
    // All five commands go in one write, so the program has to split them at the newlines. The
    // unknown one comes last: its error is what the test waits for, and the other answers precede
    // it.
    program.Say("status\nset offline off\nset paper-out on\nstatus\nbogus\n");
    const std::string output = program.Output("error:");
    // The two status answers frame the changes: the first byte goes from 1C to 14, losing bit 08,
    // and the third from 00 to 0C.
    EXPECT_NE(
        output.find("status 1C 00 00 00\nok offline off\nok paper-out on\nstatus 14 00 0C 00\n"),
        std::string::npos)
        << output;
    EXPECT_NE(output.find("error: unknown command bogus"), std::string::npos) << output;
    // The program is to end by this command alone, so the test waits without sending a signal.
    program.Say("quit\n");
    const int status = program.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ProgramTest, SigintEndsItToo) {
    Program program({"--bind", "127.20.5.3", "--print-port", "0", "--status-port", "off",
                     "--discovery-port", "off"});
    program.Errors("ready");
    const int status = program.Signal(SIGINT);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A receipt read from a device file: with --no-render its bytes and its log are kept and
// no picture is drawn; without it (when the program draws) the receipt is there too.
TEST(ProgramTest, NoRenderKeepsTheCaptureAndTheLogButDrawsNoReceipt) {
    // The length of 10 is given because the last byte is zero and would otherwise be dropped: six
    // for the text and its newline, four for the cut, whose B is the 66 in the log.
    const std::string receipt("Quvra\n\x1dVB\x00", 10);
    for (const bool noRender : {true, false}) {
        SCOPED_TRACE(noRender ? "--no-render" : "rendering");
        TempFolder folder;
        { std::ofstream(folder.file("job.bin"), std::ios::binary) << receipt; }
        std::vector<std::string> args = {
            "--print-port", "off",      "--status-port",        "off",   "--discovery-port",
            "off",          "--device", folder.file("job.bin"), "--out", folder.file("out")};
        if (noRender) {
            args.push_back("--no-render");
        }
        Program program(args);
        const std::string errors = program.Errors("ready");
        EXPECT_EQ(errors.find(", capture and logs only") != std::string::npos, noRender) << errors;
        std::string log;
        // The cut is the last command of the receipt, so its line in the log means the whole file
        // was interpreted. Until the log exists ReadFile gives an empty string and the loop looks
        // again, every 10 ms.
        for (int waited = 0; log.find("GS V 66 0") == std::string::npos && waited < kPatienceMs;
             waited += 10) {
            usleep(10000);
            log = ReadFile(folder.file("out/device.log"));
        }
        EXPECT_NE(log.find("00000000  51 75 76 72 61  text \"Quvra\""), std::string::npos) << log;
        const int status = program.Signal(SIGTERM);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        // The capture is compared only after the program has exited, so nothing is still on its
        // way to the file.
        EXPECT_EQ(ReadFile(folder.file("out/device.bin")), receipt);
        const bool drawn = std::filesystem::exists(folder.file("out/receipt-001.png"));
        EXPECT_EQ(drawn, !noRender && kProgramDraws);
    }
}

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t Occurrences(const std::string &text, const std::string &part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Near its descriptor limit the printer takes no connection that would leave its files
// short, says so once, waits without spinning, and takes the waiting connections as the
// open ones close: every byte of every connection arrives.
TEST(ProgramTest, AtTheDescriptorLimitConnectionsWaitWithoutSpinningAndNoByteIsLost) {
    constexpr rlim_t kLimit = 64;  // room for some connections, not for all of them
    constexpr int kClients = 80;
    TempFolder folder;
    // The idle time is an hour, far longer than the test. The limit applies to the program only,
    // as this process needs 80 sockets for itself.
    Program program(
        {"--bind", "127.113.7.1", "--print-port", "0", "--status-port", "off", "--discovery-port",
         "off", "--idle-ms", "3600000", "--no-render", "--out", folder.file("out")},
        kLimit);
    const std::string started = program.Errors("ready");
    const std::string portText = "print port 127.113.7.1:";
    const size_t portAt = started.find(portText);
    ASSERT_NE(portAt, std::string::npos) << started;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    // The program was given port 0, so the real port is known only from its message; stoi stops at
    // the first character that is not a digit.
    to.sin_port = htons(static_cast<uint16_t>(std::stoi(started.substr(portAt + portText.size()))));
    inet_pton(AF_INET, "127.113.7.1", &to.sin_addr);

    std::vector<int> clients;
    std::string expected;
    for (int i = 0; i < kClients; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        clients.push_back(fd);
        // The kernel completes connections and buffers their bytes while they wait in the listen
        // queue, so connect and send succeed here even for those the program has not accepted.
        ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to), 0) << i;
        char line[32];
        std::snprintf(line, sizeof line, "connection %02d of the test\n", i);
        // Without MSG_NOSIGNAL, a connection closed by the program could end the whole test with
        // SIGPIPE.
        ASSERT_EQ(send(fd, line, std::strlen(line), MSG_NOSIGNAL),
                  static_cast<ssize_t>(std::strlen(line)));
        expected += line;
    }
    const std::string limitText = "leaves none to spare for another connection";
    std::string errors = program.Errors(limitText);
    ASSERT_NE(errors.find("the descriptor limit (64)"), std::string::npos) << errors;

    // Waiting at the limit with connections queued: a loop that kept trying to accept
    // would use the whole second.
    const long before = program.ProcessorTicks();
    sleep(1);
    // With 100 ticks to the second, the program may use fewer than 25 during the one second of
    // sleep.
    EXPECT_LT(program.ProcessorTicks() - before, sysconf(_SC_CLK_TCK) / 4);

    // Bytes already sent stay readable after the close, also on connections still queued, and each
    // end the program sees lets it free a descriptor.
    for (int fd : clients) {
        close(fd);
    }
    std::string captured;
    for (int waited = 0; captured.size() < expected.size() && waited < kPatienceMs; waited += 10) {
        usleep(10000);
        captured = ReadFile(folder.file("out/print.bin"));
    }
    const int status = program.Signal(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Read again after the exit, so that bytes written after the loop stopped would show in the
    // size.
    captured = ReadFile(folder.file("out/print.bin"));
    ASSERT_EQ(captured.size(), expected.size());
    for (int i = 0; i < kClients; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "connection %02d of the test\n", i);
        // 80 different lines found in a capture of exactly their total size mean that nothing was
        // lost, doubled or mixed. Their order is left open.
        EXPECT_NE(captured.find(line), std::string::npos) << line;
    }
    errors = program.Errors("stopped");
    // The buffer holds all that was read from standard error since the start, so this counts the
    // message over the whole run.
    EXPECT_EQ(Occurrences(errors, limitText), 1u) << errors;
    EXPECT_NE(errors.find("descriptors to spare again"), std::string::npos) << errors;
}

TEST(ProgramTest, ABadOptionIsRefusedWithItsReason) {
    Program program({"--print-port", "many"});
    const std::string errors = program.Errors("usage:");
    EXPECT_NE(errors.find("--print-port takes 0 to 65535 or off, not many"), std::string::npos)
        << errors;
    // The program ends by itself here, with status 2 to tell a refused option from the 0 of a
    // normal end.
    const int status = program.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
