/*
 * Builds a small network by running the ip command and serves each virtual printer from a thread
 * that has moved into its own network namespace. The constructor moves the calling thread into a
 * new namespace, and bridges, printers and the destructor all work from that thread's namespace,
 * so they belong on that same thread. AddPrinters starts one Node::Serve thread per printer and
 * waits until each has called Settle; the thread then stays with its printer until the destructor
 * stops and joins it. Failures travel as text, where empty means success, and error_ holds the
 * latest one.
 */
#include "tests/net/support/PrinterNetwork.h"

#include "platform/NetworkInterfaces.h"
#include "tests/support/InterfaceCarrier.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

extern char **environ;

namespace {

// Runs a program found on the path with the argument vector, its output thrown away, in
// the calling thread's network namespace. Its exit status, or -1.
int Run(const std::vector<std::string> &argv) {
    // The pointers borrow the strings in argv, which outlive the spawn, and the list has to end
    // with a null pointer.
    std::vector<char *> arguments;
    arguments.reserve(argv.size() + 1);
    for (const std::string &argument : argv) {
        arguments.push_back(const_cast<char *>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The order matters: output goes to /dev/null first, and errors are then copied from it. The
    // other way round, errors would still reach the old output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    const int spawned =
        posix_spawnp(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    // A signal can interrupt the wait. Giving up then would leave the child unreaped and its
    // result unknown, so only other errors end the loop.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    // A child ended by a signal has no exit status and counts as -1, which RunAll takes for a
    // failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Joined(const std::vector<std::string> &argv) {
    std::string text;
    for (const std::string &argument : argv) {
        text += (text.empty() ? "" : " ") + argument;
    }
    return text;
}

// Runs every command in turn; the first that fails, or an empty text.
std::string RunAll(const std::vector<std::vector<std::string>> &commands) {
    for (const auto &command : commands) {
        if (Run(command) != 0) {
            return "failed: " + Joined(command);
        }
    }
    return {};
}

// A datagram from outside the subnet comes in only when the namespace does not insist on
// a route back to its sender, whatever the machine's own setting is.
void AllowForeignSenders() {
    // The kernel applies the larger of the "all" value and the interface's own, and new interfaces
    // start from "default". Both are therefore cleared, and before any bridge or eth0 is made. A
    // file that cannot be opened is passed over.
    for (const char *path :
         {"/proc/sys/net/ipv4/conf/all/rp_filter", "/proc/sys/net/ipv4/conf/default/rp_filter"}) {
        if (FILE *file = std::fopen(path, "w")) {
            std::fputs("0", file);
            std::fclose(file);
        }
    }
}

int OwnNamespace() {
    // The path names the thread and not the process, because unshare and setns move one thread
    // alone. Close-on-exec keeps the descriptor out of the ip commands started later.
    return open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
}

std::string Dotted(uint32_t address) {
    // The highest byte comes first: 0xC000020A gives 192.0.2.10.
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

std::string MacArgument(const std::array<uint8_t, 6> &mac) {
    // Six pairs of digits and five colons are 17 characters, plus the closing null.
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2],
                  mac[3], mac[4], mac[5]);
    return text;
}

uint32_t MaskOf(int prefixLength) {
    // Shifting a 32-bit value by 32 is undefined, so a prefix of 0 is answered apart. A prefix of
    // 24 shifts by 8 and gives 0xFFFFFF00.
    return prefixLength <= 0 ? 0 : ~uint32_t{0} << (32 - prefixLength);
}

std::array<uint8_t, 4> Octets(uint32_t address) {
    return {static_cast<uint8_t>(address >> 24), static_cast<uint8_t>(address >> 16),
            static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address)};
}

// Whether the interface of this namespace has its carrier (both ends of the veth up).
}  // namespace

// One printer with the thread that serves it. The thread fills in printer and then sets error and
// ready under the mutex, so others read printer after they have seen ready. The thread keeps a
// plain pointer to its Node, which therefore must not move or go before the join.
struct PrinterNetwork::Node {
    Printer wanted;
    std::string peer;  // the computer's end of the veth pair
    std::unique_ptr<vprinter::VirtualPrinter> printer;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable settled;
    bool ready = false;
    std::string error;

    void Serve(pid_t computer, int computerNamespace);
    void Settle(std::string why);
};

// Publishes the outcome of the set-up, empty for success. Every path through Serve calls it once;
// a path without it would leave AddPrinters waiting forever.
void PrinterNetwork::Node::Settle(std::string why) {
    std::lock_guard lock(mutex);
    error = std::move(why);
    ready = true;
    settled.notify_all();
}

// The body of a printer's thread. The first argument is the thread id of the computer's thread,
// the second an open descriptor of its namespace.
void PrinterNetwork::Node::Serve(pid_t computer, int computerNamespace) {
    if (unshare(CLONE_NEWNET) != 0) {
        Settle(std::string("no network namespace for the printer: ") + std::strerror(errno));
        return;
    }
    // Kept as the way back from the visit to the computer's namespace below.
    const int own = OwnNamespace();
    AllowForeignSenders();
    std::string failure =
        RunAll({{"ip", "link", "set", "lo", "up"},
                {"ip", "link", "add", "eth0", "address", MacArgument(wanted.mac), "type", "veth",
                 "peer", "name", peer, "netns", std::to_string(computer)}});
    if (failure.empty()) {
        // The computer's end joins the bridge from the computer's namespace.
        setns(computerNamespace, CLONE_NEWNET);
        failure = RunAll({{"ip", "link", "set", peer, "master", wanted.bridge, "up"}});
        // The thread has to be back before the next commands, since this printer's eth0 exists
        // only in its own namespace.
        setns(own, CLONE_NEWNET);
    }
    if (failure.empty()) {
        failure = RunAll(
            {{"ip", "addr", "add", Dotted(wanted.ip) + "/" + std::to_string(wanted.prefixLength),
              "brd", "+", "dev", "eth0"},
             {"ip", "link", "set", "eth0", "up"}});
    }
    if (failure.empty() && !WaitForCarrier("eth0")) {
        failure = "the printer's interface never got its carrier";
    }
    if (failure.empty()) {
        vprinter::Options options;
        options.bindAddress = wanted.listenOnOwnAddress ? Dotted(wanted.ip) : "0.0.0.0";
        if (!wanted.statusPort) {
            options.statusPort = vprinter::kPortOff;
        }
        options.keepInMemory = true;
        options.applyAddress = wanted.applyAddress;
        vprinter::NetworkIdentity &identity = options.initial.network;
        identity.mac = wanted.mac;
        identity.ip = Octets(wanted.ip);
        identity.mask = Octets(MaskOf(wanted.prefixLength));
        identity.gateway = Octets((wanted.ip & MaskOf(wanted.prefixLength)) | 1);
        printer = std::make_unique<vprinter::VirtualPrinter>(options, nullptr);
        failure = printer->Start();
    }
    const bool serve = failure.empty();
    // Reported before Run, because the thread stays in Run while the printer serves.
    Settle(failure);
    if (serve) {
        printer->Run();
    }
    close(own);
}

PrinterNetwork::PrinterNetwork() {
    homeNamespace_ = OwnNamespace();
    if (homeNamespace_ < 0 || unshare(CLONE_NEWNET) != 0) {
        error_ = std::string("no network namespace of the test's own (needs root): ") +
                 std::strerror(errno);
        return;
    }
    computerNamespace_ = OwnNamespace();
    AllowForeignSenders();
    // A new namespace starts with its loopback down. This first command also shows whether ip can
    // be used at all.
    if (Run({"ip", "link", "set", "lo", "up"}) != 0) {
        error_ = "the ip command (iproute2) does not work here";
    }
}

PrinterNetwork::~PrinterNetwork() {
    // All printers are told to stop before the first join, so they wind down side by side and not
    // one after the other.
    for (auto &node : nodes_) {
        if (node->printer) {
            node->printer->Stop();
        }
    }
    for (auto &node : nodes_) {
        if (node->thread.joinable()) {
            node->thread.join();
        }
    }
    nodes_.clear();
    if (computerNamespace_ >= 0) {
        // Moves only the thread that runs the destructor.
        setns(homeNamespace_, CLONE_NEWNET);
        close(computerNamespace_);
    }
    if (homeNamespace_ >= 0) {
        close(homeNamespace_);
    }
}

bool PrinterNetwork::AddBridge(const std::string &name, uint32_t computerAddress,
                               int prefixLength) {
    const std::string failure =
        RunAll({{"ip", "link", "add", name, "type", "bridge"},
                {"ip", "addr", "add", Dotted(computerAddress) + "/" + std::to_string(prefixLength),
                 "brd", "+", "dev", name},
                {"ip", "link", "set", name, "up"}});
    if (!failure.empty()) {
        error_ = failure;
    }
    return failure.empty();
}

bool PrinterNetwork::AddPrinters(const std::vector<Printer> &printers) {
    // The thread's id and not the process's, since this thread alone moved into the computer's
    // namespace.
    const pid_t computer = static_cast<pid_t>(syscall(SYS_gettid));
    const size_t first = nodes_.size();
    for (const Printer &wanted : printers) {
        auto node = std::make_unique<Node>();
        node->wanted = wanted;
        // Names must differ within the computer's namespace. The list only grows until the
        // destructor, so later calls carry on the count: vp0, vp1 and so on.
        node->peer = "vp" + std::to_string(nodes_.size());
        Node *raw = node.get();
        const int computerNamespace = computerNamespace_;
        node->thread = std::thread(
            [raw, computer, computerNamespace] { raw->Serve(computer, computerNamespace); });
        nodes_.push_back(std::move(node));
    }
    bool allReady = true;
    for (size_t i = first; i < nodes_.size(); ++i) {
        Node &node = *nodes_[i];
        std::unique_lock lock(node.mutex);
        // The condition also covers a printer that settled before this wait began. Every new
        // printer is waited for even after a failure, while error_ keeps the first one in list
        // order.
        node.settled.wait(lock, [&] { return node.ready; });
        if (!node.error.empty() && allReady) {
            error_ = "printer " + Dotted(node.wanted.ip) + ": " + node.error;
            allReady = false;
        }
    }
    return allReady;
}

size_t PrinterNetwork::printerCount() const {
    return nodes_.size();
}

vprinter::VirtualPrinter &PrinterNetwork::printer(size_t index) {
    // An index out of range throws. The printer must have come up: a set-up that failed early
    // leaves no object behind the pointer.
    return *nodes_.at(index)->printer;
}

std::array<uint8_t, 6> PrinterNetwork::MacFor(uint32_t index) {
    // Only the low 24 bits of the index count: 0x010203 gives 02:4B:56:01:02:03, and indexes that
    // differ only above them share a MAC.
    return {0x02,
            0x4B,
            0x56,
            static_cast<uint8_t>(index >> 16),
            static_cast<uint8_t>(index >> 8),
            static_cast<uint8_t>(index)};
}
