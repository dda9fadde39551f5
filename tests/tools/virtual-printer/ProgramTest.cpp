// The korvex-virtual-printer program itself: what it names on standard error, its
// control lines on standard input, and a clean end on SIGTERM and SIGINT.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

extern char **environ;

namespace {

constexpr int kPatienceMs = 20000;  // an upper bound for a loaded machine
#ifdef KORVEX_VPRINTER_DRAWS
constexpr bool kProgramDraws = true;
#else
constexpr bool kProgramDraws = false;  // built without Qt
#endif

std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class Program {
  public:
    explicit Program(std::vector<std::string> args) {
        int in[2], out[2], err[2];
        EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
        EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
        EXPECT_EQ(pipe2(err, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        args.insert(args.begin(), KORVEX_VPRINTER_EXE);
        std::vector<char *> argv;
        argv.reserve(args.size() + 1);
        for (std::string &arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        close(err[1]);
        stdin_ = in[1];
        stdout_ = out[0];
        stderr_ = err[0];
    }
    ~Program() {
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
        pid_ = -1;
        return status;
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
    const std::string errors = program.Errors("ready");
    EXPECT_NE(errors.find("print port 127.20.5.1:"), std::string::npos) << errors;
    EXPECT_NE(errors.find("status port 127.20.5.1:"), std::string::npos) << errors;
    EXPECT_NE(errors.find("discovery port 127.20.5.1:"), std::string::npos) << errors;
    EXPECT_NE(errors.find("device " + folder.file("lp0")), std::string::npos) << errors;
    EXPECT_TRUE(std::filesystem::exists(folder.file("lp0")));
    const int status = program.Signal(SIGTERM);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.file("lp0")));
    EXPECT_TRUE(std::filesystem::exists(folder.file("out/state.json")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("out/state.json.tmp")));
}

TEST(ProgramTest, ControlLinesOnStandardInputChangeTheStatus) {
    Program program({"--bind", "127.20.5.2", "--print-port", "0", "--status-port", "0",
                     "--discovery-port", "off", "--offline"});
    program.Errors("ready");
    program.Say("status\nset offline off\nset paper-out on\nstatus\nbogus\n");
    const std::string output = program.Output("error:");
    EXPECT_NE(
        output.find("status 1C 00 00 00\nok offline off\nok paper-out on\nstatus 14 00 0C 00\n"),
        std::string::npos)
        << output;
    EXPECT_NE(output.find("error: unknown command bogus"), std::string::npos) << output;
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
        for (int waited = 0; log.find("GS V 66 0") == std::string::npos && waited < kPatienceMs;
             waited += 10) {
            usleep(10000);
            log = ReadFile(folder.file("out/device.log"));
        }
        EXPECT_NE(log.find("00000000  51 75 76 72 61  text \"Quvra\""), std::string::npos) << log;
        const int status = program.Signal(SIGTERM);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(ReadFile(folder.file("out/device.bin")), receipt);
        const bool drawn = std::filesystem::exists(folder.file("out/receipt-001.png"));
        EXPECT_EQ(drawn, !noRender && kProgramDraws);
    }
}

TEST(ProgramTest, ABadOptionIsRefusedWithItsReason) {
    Program program({"--print-port", "many"});
    const std::string errors = program.Errors("usage:");
    EXPECT_NE(errors.find("--print-port takes 0 to 65535 or off, not many"), std::string::npos)
        << errors;
    const int status = program.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
