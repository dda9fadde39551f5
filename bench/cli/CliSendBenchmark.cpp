// Throughput of "korvex-cli send FILE" to a listener on loopback, beside socat writing the
// same file to the same listener. Each iteration starts the program afresh (an argument
// vector, no shell) and ends when the listener has every byte and the program has ended,
// so both pay for starting, connecting and handing the file over.
#include "bench/support/CountingPrinter.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

extern char **environ;

namespace {

constexpr char kPrinterAddress[] = "127.117.200.1";
constexpr uint32_t kPrinterIp = 0x7F75C801;  // the same, in host order
constexpr uint16_t kPrinterPort = 9100;

// A file of the given size in a folder of its own, removed afterwards.
class SendFile {
  public:
    explicit SendFile(size_t size) {
        char folder[] = "/tmp/korvex-bench-XXXXXX";
        folder_ = mkdtemp(folder) ? folder : "/tmp";
        path_ = folder_ + "/send.bin";
        std::string content(size, '\0');
        for (size_t i = 0; i < size; ++i) {
            content[i] = char(i * 13);
        }
        std::ofstream(path_, std::ios::binary) << content;
    }
    ~SendFile() {
        std::remove(path_.c_str());
        std::remove((folder_ + "/Printer.ini").c_str());
        rmdir(folder_.c_str());
    }
    const std::string &path() const { return path_; }
    const std::string &folder() const { return folder_; }

  private:
    std::string folder_;
    std::string path_;
};

// Runs a program found on the PATH, its output dropped, and waits for it; its exit
// status, or -1.
int RunProgram(std::vector<std::string> arguments) {
    std::vector<char *> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string &argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Measure(benchmark::State &state, const std::vector<std::string> &command,
             CountingPrinter &printer, uint64_t size) {
    uint64_t total = 0;
    for (auto _ : state) {
        if (RunProgram(command) != 0) {
            state.SkipWithError(("cannot run " + command[0]).c_str());
            break;
        }
        total += size;
        printer.WaitForTotal(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void KorvexCliSend(benchmark::State &state) {
    CountingPrinter printer(kPrinterIp, kPrinterPort);
    const SendFile file(size_t(state.range(0)));
    Measure(
        state,
        {KORVEX_CLI_EXE, "--settings", file.folder(), "--ip", kPrinterAddress, "send", file.path()},
        printer, uint64_t(state.range(0)));
}

// socat leaves at the end of its input at once (-t 0) instead of lingering half a second.
void SocatWrite(benchmark::State &state) {
    CountingPrinter printer(kPrinterIp, kPrinterPort);
    const SendFile file(size_t(state.range(0)));
    Measure(state,
            {"socat", "-u", "-t", "0", "FILE:" + file.path(),
             std::string("TCP:") + kPrinterAddress + ":" + std::to_string(kPrinterPort)},
            printer, uint64_t(state.range(0)));
}

}  // namespace

BENCHMARK(KorvexCliSend)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SocatWrite)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
