#include "tools/virtual-printer/VirtualPrinter.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/NetworkInterfaces.h"
#include "tools/virtual-printer/AddressChange.h"
#include "tools/virtual-printer/Discovery.h"
#include "tools/virtual-printer/StateJson.h"

namespace vprinter {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kReadSize = 65536;
constexpr size_t kDatagramSize = 1024;
constexpr size_t kControlLineLimit = 4096;
constexpr int kListenBacklog = 16;

std::string SystemError(const std::string &what) {
    return what + ": " + std::strerror(errno);
}

void CloseFd(int &fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

uint32_t HostOrder(const std::array<uint8_t, 4> &a) {
    return uint32_t{a[0]} << 24 | uint32_t{a[1]} << 16 | uint32_t{a[2]} << 8 | a[3];
}

std::string DottedText(const std::array<uint8_t, 4> &a) {
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." +
           std::to_string(a[3]);
}

// The interface a datagram came in by, from its IP_PKTINFO; 0 when it is not known.
int ArrivalInterface(msghdr &message) {
    for (cmsghdr *header = CMSG_FIRSTHDR(&message); header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
            in_pktinfo info{};
            std::memcpy(&info, CMSG_DATA(header), sizeof info);
            return info.ipi_ifindex;
        }
    }
    return 0;
}

std::string SocketAddress(const sockaddr_in &address) {
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
}

// Opens a socket bound to address:port; port 0 lets the system choose. Returns the
// socket and sets boundPort, or returns -1 with the reason in error.
int OpenBoundSocket(int type, const std::string &address, int port, int &boundPort,
                    std::string &error) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1) {
        error = "not an IPv4 address: " + address;
        return -1;
    }
    int fd = socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = SystemError("cannot create a socket");
        return -1;
    }
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (type == SOCK_DGRAM) {
        // Answers to askers outside the printer's subnet go by broadcast, out of the
        // interface the question came in by.
        setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
    }
    const std::string where = address + ":" + std::to_string(port);
    if (bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
        error = SystemError("cannot bind " + where);
        close(fd);
        return -1;
    }
    if (type == SOCK_STREAM && listen(fd, kListenBacklog) != 0) {
        error = SystemError("cannot listen on " + where);
        close(fd);
        return -1;
    }
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &length);
    boundPort = ntohs(bound.sin_port);
    return fd;
}

// Best effort: replies are a few bytes, and a peer that does not read them loses them.
std::string WriteReply(int fd, bool socket, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            socket ? send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT)
                   : write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return SystemError("cannot send the reply");
        }
        done += static_cast<size_t>(n);
    }
    return {};
}

// To the asker, or by broadcast when it is outside the printer's subnet.
std::string SendDiscoveryReply(int fd, const NetworkIdentity &identity,
                               std::span<const uint8_t> reply, const sockaddr_in &asker,
                               int arrivalInterface) {
    sockaddr_in to = asker;
    iovec piece{const_cast<uint8_t *>(reply.data()), reply.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = &to;
    message.msg_namelen = sizeof to;
    message.msg_iov = &piece;
    message.msg_iovlen = 1;
    if (AnswerByBroadcast(identity, ntohl(asker.sin_addr.s_addr))) {
        // Out of the interface the question came in by: without a default route the
        // broadcast would have no way out.
        to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr *header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = IPPROTO_IP;
        header->cmsg_type = IP_PKTINFO;
        header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info{};
        info.ipi_ifindex = arrivalInterface;
        std::memcpy(CMSG_DATA(header), &info, sizeof info);
    }
    if (sendmsg(fd, &message, MSG_NOSIGNAL) < 0) {
        return SystemError("cannot answer " + SocketAddress(asker) + " at " + SocketAddress(to));
    }
    return {};
}

}  // namespace

struct VirtualPrinter::Stream {
    std::string name;
    std::unique_ptr<StreamInterpreter> interpreter;
    Clock::time_point lastData = Clock::now();
    std::vector<uint8_t> captured;
    std::vector<std::string> logLines;
};

struct VirtualPrinter::Connection {
    int fd = -1;
    Stream *stream = nullptr;
};

VirtualPrinter::VirtualPrinter(Options options, std::unique_ptr<PrintSink> sink)
    : options_(std::move(options)), sink_(std::move(sink)), state_(options_.initial) {}

VirtualPrinter::~VirtualPrinter() {
    CloseAll();
    CloseFd(wakeRead_);
    CloseFd(wakeWrite_);
}

VirtualPrinter::Stream &VirtualPrinter::StreamNamed(const std::string &name) {
    for (auto &stream : streams_) {
        if (stream->name == name) {
            return *stream;
        }
    }
    auto stream = std::make_unique<Stream>();
    stream->name = name;
    // The configuration port prints nothing; the print links share the one paper.
    PrintSink *sink = name == kConfigStream ? nullptr : sink_.get();
    Stream *raw = stream.get();
    stream->interpreter =
        std::make_unique<StreamInterpreter>(state_, sink, [this, raw](const LogEntry &entry) {
            Report(output_.AppendLog(raw->name, entry));
            if (options_.keepInMemory) {
                raw->logLines.push_back(OutputFolder::FormatLogLine(entry));
            }
        });
    streams_.push_back(std::move(stream));
    return *streams_.back();
}

std::string VirtualPrinter::Start() {
    std::string error;
    int wake[2];
    if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        return SystemError("cannot create the wake-up pipe");
    }
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    if (options_.applyAddress && !InPrivateNetworkNamespace()) {
        return "--apply-address changes a network interface, so it runs only inside a network "
               "namespace of its own (ip netns, unshare -n)";
    }
    AdoptInterfaceIdentity();
    if (!options_.outFolder.empty()) {
        error = output_.Open(options_.outFolder);
    }
    if (error.empty() && options_.printPort != kPortOff) {
        StreamNamed(kPrintStream);
        printListener_ = OpenBoundSocket(SOCK_STREAM, options_.bindAddress, options_.printPort,
                                         printPort_, error);
    }
    if (error.empty() && options_.statusPort != kPortOff) {
        StreamNamed(kConfigStream);
        statusListener_ = OpenBoundSocket(SOCK_STREAM, options_.bindAddress, options_.statusPort,
                                          statusPort_, error);
    }
    if (error.empty() && options_.discoveryPort != kPortOff) {
        discoverySocket_ = OpenBoundSocket(SOCK_DGRAM, options_.bindAddress, options_.discoveryPort,
                                           discoveryPort_, error);
    }
    if (error.empty() && options_.pty) {
        StreamNamed(kSerialStream);
        ptyMaster_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        const char *name = nullptr;
        if (ptyMaster_ < 0 || grantpt(ptyMaster_) != 0 || unlockpt(ptyMaster_) != 0 ||
            (name = ptsname(ptyMaster_)) == nullptr) {
            error = SystemError("cannot open a pseudo-terminal");
        } else {
            ptyPath_ = name;
            // Holding the serial side open keeps the terminal alive between the program's
            // openings; raw mode keeps it from echoing the print data back.
            ptySlave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
            termios raw{};
            if (ptySlave_ < 0 || tcgetattr(ptySlave_, &raw) != 0) {
                error = SystemError("cannot open the serial side " + ptyPath_);
            } else {
                cfmakeraw(&raw);
                tcsetattr(ptySlave_, TCSANOW, &raw);
            }
        }
    }
    if (error.empty() && !options_.devicePath.empty()) {
        StreamNamed(kDeviceStream);
        const std::string &path = options_.devicePath;
        struct stat info {};
        if (stat(path.c_str(), &info) != 0) {
            if (errno == ENOENT && mkfifo(path.c_str(), 0600) == 0) {
                createdFifo_ = true;
                info.st_mode = S_IFIFO;
            } else {
                error = SystemError("cannot create the FIFO " + path);
            }
        }
        if (error.empty()) {
            deviceIsFifo_ = S_ISFIFO(info.st_mode);
            deviceFd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (deviceFd_ < 0) {
                error = SystemError("cannot open " + path);
            } else if (deviceIsFifo_) {
                // A writer of our own keeps the FIFO from reporting its end each time
                // the program closes its side.
                deviceKeepOpen_ = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            }
        }
    }
    if (!error.empty()) {
        CloseAll();
        return error;
    }
    std::lock_guard lock(mutex_);
    StateChanged();
    return {};
}

void VirtualPrinter::AdoptInterfaceIdentity() {
    in_addr bound{};
    const bool everyAddress = inet_pton(AF_INET, options_.bindAddress.c_str(), &bound) == 1 &&
                              bound.s_addr == htonl(INADDR_ANY);
    if (!everyAddress || state_.network.ip != std::array<uint8_t, 4>{0, 0, 0, 0}) {
        return;
    }
    for (const Ipv4Interface &interface : ListIpv4Interfaces()) {
        if (interface.up && !interface.loopback) {
            for (int i = 0; i < 4; ++i) {
                state_.network.ip[i] = static_cast<uint8_t>(interface.address >> (24 - 8 * i));
                state_.network.mask[i] = static_cast<uint8_t>(interface.mask >> (24 - 8 * i));
            }
            return;
        }
    }
}

void VirtualPrinter::Stop() {
    stopRequested_ = true;
    if (wakeWrite_ >= 0) {
        const uint8_t byte = 1;
        [[maybe_unused]] ssize_t ignored = write(wakeWrite_, &byte, 1);
    }
}

PrinterState VirtualPrinter::State() const {
    std::lock_guard lock(mutex_);
    return state_;
}

ControlOutcome VirtualPrinter::Control(std::string_view line) {
    ControlOutcome outcome;
    {
        std::lock_guard lock(mutex_);
        outcome = ApplyControl(state_, line);
        if (outcome.stateChanged) {
            StateChanged();
        }
    }
    if (outcome.quit) {
        Stop();
    }
    return outcome;
}

bool VirtualPrinter::WaitForReceived(const std::string &name, uint64_t bytes,
                                     std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return progress_.wait_for(lock, timeout, [&] {
        for (const auto &stream : streams_) {
            if (stream->name == name) {
                return stream->interpreter->Received() >= bytes;
            }
        }
        return false;
    });
}

std::vector<uint8_t> VirtualPrinter::Captured(const std::string &name) const {
    std::lock_guard lock(mutex_);
    for (const auto &stream : streams_) {
        if (stream->name == name) {
            return stream->captured;
        }
    }
    return {};
}

std::vector<std::string> VirtualPrinter::LogLines(const std::string &name) const {
    std::lock_guard lock(mutex_);
    for (const auto &stream : streams_) {
        if (stream->name == name) {
            return stream->logLines;
        }
    }
    return {};
}

void VirtualPrinter::Report(const std::string &error) {
    if (!error.empty()) {
        std::fprintf(stderr, "korvex-virtual-printer: %s\n", error.c_str());
    }
}

void VirtualPrinter::StateChanged() {
    Report(output_.WriteState(StateToJson(state_)));
}

void VirtualPrinter::Receive(Stream &stream, std::span<const uint8_t> bytes, int replyFd,
                             bool socket) {
    std::lock_guard lock(mutex_);
    Report(output_.AppendRaw(stream.name, bytes));
    if (options_.keepInMemory) {
        stream.captured.insert(stream.captured.end(), bytes.begin(), bytes.end());
    }
    const std::vector<uint8_t> reply = stream.interpreter->Feed(bytes);
    const bool statusPort = stream.name == kConfigStream;
    if (!reply.empty() && replyFd >= 0 && !(statusPort && state_.silentStatusPort)) {
        if (statusPort && (state_.statusDelayMilliseconds > 0 || !lateReplies_.empty())) {
            // Never ahead of an answer still held back, whatever the delay is now.
            auto due = Clock::now() + std::chrono::milliseconds(state_.statusDelayMilliseconds);
            for (const LateReply &late : lateReplies_) {
                due = std::max(due, late.due);
            }
            lateReplies_.push_back({replyFd, due, reply});
        } else {
            Report(WriteReply(replyFd, socket, reply));
        }
    }
    if (stream.interpreter->TakeStateChanged()) {
        StateChanged();
    }
    // A short read means the sender has been caught up with: what its bytes did is on
    // disk before anyone waiting for them is told.
    if (bytes.size() < kReadSize) {
        Report(output_.Flush());
    }
    stream.lastData = Clock::now();
    progress_.notify_all();
}

void VirtualPrinter::HandleDatagram() {
    uint8_t buffer[kDatagramSize];
    sockaddr_in from{};
    iovec piece{buffer, sizeof buffer};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &piece;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t n = recvmsg(discoverySocket_, &message, MSG_TRUNC);
    if (n < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            Report(SystemError("cannot receive a datagram"));
        }
        return;
    }
    std::lock_guard lock(mutex_);
    const size_t length = static_cast<size_t>(n);
    const NetworkIdentity before = state_.network;
    DatagramOutcome outcome;
    if (length > sizeof buffer) {
        outcome.meaning = "datagram of " + std::to_string(length) + " bytes: ignored";
    } else {
        outcome = vprinter::HandleDatagram(state_.network, {buffer, length});
    }
    Report(output_.AppendLine("discovery.log",
                              SocketAddress(from) + "  " +
                                  HexBytes({buffer, std::min(length, sizeof buffer)}, 40) + "  " +
                                  outcome.meaning));
    if (!outcome.reply.empty()) {
        Report(SendDiscoveryReply(discoverySocket_, state_.network, outcome.reply, from,
                                  ArrivalInterface(message)));
    }
    if (outcome.identityChanged) {
        if (options_.applyAddress) {
            MoveToAddress(before.ip);
        }
        StateChanged();
    }
    progress_.notify_all();
}

void VirtualPrinter::MoveToAddress(const std::array<uint8_t, 4> &oldIp) {
    const NetworkIdentity &now = state_.network;
    if (now.ip == oldIp) {
        return;
    }
    std::string interfaceName;
    const std::string error = MoveInterfaceAddress(HostOrder(oldIp), HostOrder(now.ip),
                                                   HostOrder(now.mask), interfaceName);
    if (!error.empty()) {
        Report(output_.AppendLine("discovery.log", "address not moved: " + error));
        Report(error);
        return;
    }
    const std::string newAddress = DottedText(now.ip);
    Report(output_.AppendLine("discovery.log", "moved " + interfaceName + " to " + newAddress +
                                                   "/" + DottedText(now.mask)));
    if (options_.bindAddress == DottedText(oldIp)) {
        Report(Reopen(newAddress));
    }
}

std::string VirtualPrinter::Reopen(const std::string &address) {
    options_.bindAddress = address;
    std::string error;
    auto reopen = [&](int &fd, int type, int &port) {
        if (fd < 0 || !error.empty()) {
            return;
        }
        CloseFd(fd);
        fd = OpenBoundSocket(type, address, port, port, error);
    };
    reopen(printListener_, SOCK_STREAM, printPort_);
    reopen(statusListener_, SOCK_STREAM, statusPort_);
    reopen(discoverySocket_, SOCK_DGRAM, discoveryPort_);
    transportsMoved_ = true;
    return error;
}

void VirtualPrinter::HandleControl(int controlFd, int replyFd) {
    char buffer[1024];
    const ssize_t n = read(controlFd, buffer, sizeof buffer);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        return;
    }
    if (n <= 0) {
        // The control side has gone (standard input closed): keep serving without it.
        controlOpen_ = false;
        return;
    }
    controlBuffer_.append(buffer, static_cast<size_t>(n));
    size_t end = 0;
    while ((end = controlBuffer_.find('\n')) != std::string::npos ||
           controlBuffer_.size() >= kControlLineLimit) {
        const size_t take = end == std::string::npos ? controlBuffer_.size() : end;
        const std::string line = controlBuffer_.substr(0, take);
        controlBuffer_.erase(0, end == std::string::npos ? take : take + 1);
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            continue;
        }
        const ControlOutcome outcome = Control(line);
        if (replyFd >= 0) {
            const std::string text = outcome.reply + "\n";
            Report(WriteReply(replyFd, false, AsBytes(text)));
        }
        if (outcome.quit) {
            quit_ = true;
        }
    }
}

void VirtualPrinter::FlushIdle(bool all) {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    const auto idle = std::chrono::milliseconds(options_.idleMilliseconds);
    bool jobEnded = all;
    for (auto &stream : streams_) {
        if (stream->interpreter->HasPending() && (all || now - stream->lastData >= idle)) {
            stream->interpreter->Flush();
            if (stream->interpreter->TakeStateChanged()) {
                StateChanged();
            }
            jobEnded = true;
        }
    }
    if (jobEnded) {
        Report(output_.Flush());
    }
    progress_.notify_all();
}

void VirtualPrinter::SendDueReplies() {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    size_t sent = 0;
    while (sent < lateReplies_.size() && lateReplies_[sent].due <= now) {
        Report(WriteReply(lateReplies_[sent].fd, true, lateReplies_[sent].bytes));
        ++sent;
    }
    lateReplies_.erase(lateReplies_.begin(), lateReplies_.begin() + static_cast<long>(sent));
}

// Before its connection closes, so that a later connection given the same descriptor
// never gets them.
void VirtualPrinter::DropLateReplies(int fd) {
    std::lock_guard lock(mutex_);
    std::erase_if(lateReplies_, [fd](const LateReply &late) { return late.fd == fd; });
}

int VirtualPrinter::NextTimeout() const {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    const auto idle = std::chrono::milliseconds(options_.idleMilliseconds);
    long long best = -1;
    if (!lateReplies_.empty()) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(lateReplies_.front().due - now).count();
        best = std::max<long long>(left, 0);
    }
    for (const auto &stream : streams_) {
        if (!stream->interpreter->HasPending()) {
            continue;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(stream->lastData + idle - now)
                .count();
        const long long wait = std::max<long long>(left, 0) + 1;
        best = best < 0 ? wait : std::min(best, wait);
    }
    return static_cast<int>(best);
}

void VirtualPrinter::Run(int stopFd, int controlFd, int replyFd) {
    enum class Kind {
        Wake,
        StopSignal,
        Control,
        PrintListener,
        StatusListener,
        Discovery,
        Pty,
        Device,
        Connection
    };
    std::vector<pollfd> fds;
    std::vector<std::pair<Kind, size_t>> kinds;
    std::vector<uint8_t> buffer(kReadSize);
    auto watch = [&](int fd, Kind kind, size_t index = 0) {
        if (fd >= 0) {
            fds.push_back({fd, POLLIN, 0});
            kinds.emplace_back(kind, index);
        }
    };
    while (!quit_ && !stopRequested_) {
        fds.clear();
        kinds.clear();
        watch(wakeRead_, Kind::Wake);
        watch(stopFd, Kind::StopSignal);
        if (controlOpen_) {
            watch(controlFd, Kind::Control);
        }
        watch(printListener_, Kind::PrintListener);
        watch(statusListener_, Kind::StatusListener);
        watch(discoverySocket_, Kind::Discovery);
        watch(ptyMaster_, Kind::Pty);
        watch(deviceFd_, Kind::Device);
        for (size_t i = 0; i < connections_.size(); ++i) {
            watch(connections_[i].fd, Kind::Connection, i);
        }
        const int ready = poll(fds.data(), fds.size(), NextTimeout());
        if (ready < 0 && errno != EINTR) {
            Report(SystemError("poll failed"));
            break;
        }
        for (size_t i = 0; ready > 0 && i < fds.size(); ++i) {
            if (fds[i].revents == 0) {
                continue;
            }
            const int fd = fds[i].fd;
            switch (kinds[i].first) {
                case Kind::Wake: {
                    uint8_t drain[64];
                    while (read(fd, drain, sizeof drain) > 0) {
                    }
                    break;
                }
                case Kind::StopSignal:
                    quit_ = true;
                    break;
                case Kind::Control:
                    HandleControl(fd, replyFd);
                    break;
                case Kind::PrintListener:
                case Kind::StatusListener: {
                    const bool status = kinds[i].first == Kind::StatusListener;
                    int client = -1;
                    while ((client = accept4(fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >=
                           0) {
                        std::lock_guard lock(mutex_);
                        connections_.push_back(
                            {client, &StreamNamed(status ? kConfigStream : kPrintStream)});
                    }
                    break;
                }
                case Kind::Discovery:
                    HandleDatagram();
                    break;
                case Kind::Pty: {
                    const ssize_t n = read(fd, buffer.data(), buffer.size());
                    if (n > 0) {
                        Receive(StreamNamed(kSerialStream), {buffer.data(), static_cast<size_t>(n)},
                                fd, false);
                    }
                    break;
                }
                case Kind::Device: {
                    const ssize_t n = read(fd, buffer.data(), buffer.size());
                    if (n > 0) {
                        Receive(StreamNamed(kDeviceStream), {buffer.data(), static_cast<size_t>(n)},
                                -1, false);
                    } else if (n == 0 && !deviceIsFifo_) {
                        // A plain file has been read to its end.
                        CloseFd(deviceFd_);
                    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                        Report(SystemError("cannot read " + options_.devicePath));
                        CloseFd(deviceFd_);
                    }
                    break;
                }
                case Kind::Connection: {
                    Connection &connection = connections_[kinds[i].second];
                    const ssize_t n = read(fd, buffer.data(), buffer.size());
                    if (n > 0) {
                        Receive(*connection.stream, {buffer.data(), static_cast<size_t>(n)}, fd,
                                true);
                    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                        DropLateReplies(connection.fd);
                        CloseFd(connection.fd);
                    }
                    break;
                }
            }
            if (transportsMoved_) {
                // The listeners were reopened: what poll reported is out of date.
                transportsMoved_ = false;
                break;
            }
        }
        std::erase_if(connections_, [](const Connection &c) { return c.fd < 0; });
        SendDueReplies();
        FlushIdle(false);
    }
    FlushIdle(true);
    CloseAll();
}

void VirtualPrinter::CloseAll() {
    {
        std::lock_guard lock(mutex_);
        lateReplies_.clear();
    }
    for (Connection &connection : connections_) {
        CloseFd(connection.fd);
    }
    connections_.clear();
    CloseFd(printListener_);
    CloseFd(statusListener_);
    CloseFd(discoverySocket_);
    CloseFd(ptySlave_);
    CloseFd(ptyMaster_);
    CloseFd(deviceKeepOpen_);
    CloseFd(deviceFd_);
    if (createdFifo_) {
        unlink(options_.devicePath.c_str());
        createdFifo_ = false;
    }
}

}  // namespace vprinter
