/*
 * Runs a simulated printer that takes print data from TCP connections, a pseudo-terminal and a
 * device path, interprets it and answers on the same link where it can. Start opens the links; Run
 * serves the print links on the calling thread and the rest on a second one, then writes out what
 * is left and closes everything. Receive passes bytes to the stream's interpreter and Draw hands
 * the result to the paper, while WriteOutput brings logs and state to disk. The streams share one
 * printer state under mutex_, and progress_ wakes those waiting for bytes to be drawn and on disk.
 */
#include "tools/virtual-printer/VirtualPrinter.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/NetworkInterfaces.h"
#include "tools/virtual-printer/AddressChange.h"
#include "tools/virtual-printer/StateJson.h"
#include "tools/virtual-printer/Transports.h"

namespace vprinter {

namespace {

// Bytes of control input held without a line end before they are taken as a line anyway, so the
// buffer cannot grow without bound.
constexpr size_t kControlLineLimit = 4096;
// The most of one read interpreted before what it printed is handed to the paper.
constexpr size_t kDrawPiece = 8192;
// Pieces handed to the paper and not yet drawn: the reading waits beyond them.
constexpr size_t kPiecesForThePaper = 4;

// True when nothing more waits to be read on the descriptor, or when it cannot tell.
bool NothingWaiting(int fd) {
    int waiting = 0;
    // A failed query counts as quiet, so the output is then due after the short quiet moment
    // instead of the whole interval.
    return ioctl(fd, FIONREAD, &waiting) != 0 || waiting == 0;
}

}  // namespace

// What is kept for one named link. The log callback, the connections and the pending log requests
// hold plain pointers to it, so it is allocated on its own and must stay at its address while they
// are in use.
struct VirtualPrinter::Stream {
    std::string name;
    JobLogWriter::Log *jobLog = nullptr;  // of the output folder, once opened
    Side side = Side::Printing;
    std::unique_ptr<StreamInterpreter> interpreter;
    // FlushIdle and NextTimeout count the idle time from here.
    Clock::time_point lastData = Clock::now();
    uint64_t drawn = 0;   // bytes interpreted, and what they printed drawn and written
    uint64_t onDisk = 0;  // bytes interpreted whose log lines and state are on disk
    // Filled, like logLines, only with keepInMemory.
    std::vector<uint8_t> captured;
    std::vector<std::string> logLines;
};

// state_ is copied from options_.initial, not from the parameter, which has been moved from by
// then; options_ must therefore be declared ahead of sink_ and state_.
VirtualPrinter::VirtualPrinter(Options options, std::unique_ptr<PrintSink> sink)
    : options_(std::move(options)), sink_(std::move(sink)), state_(options_.initial) {}

// The wake-up pipes are closed only here and not in CloseAll, so a Stop that comes after Run has
// ended still writes to a pipe of this object and not to a reused descriptor number.
VirtualPrinter::~VirtualPrinter() {
    CloseAll();
    CloseFd(wakeRead_);
    CloseFd(wakeWrite_);
    CloseFd(serviceWakeRead_);
    CloseFd(serviceWakeWrite_);
}

// Finds the stream or makes it on first use, so a name has one interpreter however many
// connections it serves. It takes no lock itself: once the threads run, the caller must hold
// mutex_.
VirtualPrinter::Stream &VirtualPrinter::StreamNamed(const std::string &name) {
    for (auto &stream : streams_) {
        if (stream->name == name) {
            return *stream;
        }
    }
    auto stream = std::make_unique<Stream>();
    stream->name = name;
    // The configuration port prints nothing and is served with discovery; the print
    // links share the one paper.
    stream->side = name == kConfigStream ? Side::Service : Side::Printing;
    PrintSink *sink = stream->side == Side::Service ? nullptr : deferred_.get();
    // The callback outlives this function and the unique_ptr is moved into streams_ below, so it
    // captures the plain pointer.
    Stream *raw = stream.get();
    stream->interpreter =
        std::make_unique<StreamInterpreter>(state_, sink, [this, raw](const LogEntry &entry) {
            // The log is opened at the first entry, so a link that logs nothing asks for none.
            if (raw->jobLog == nullptr && output_.enabled()) {
                std::string error;
                raw->jobLog = output_.JobLog(raw->name, error);
                Report(error);
            }
            if (raw->jobLog != nullptr) {
                Report(output_.AppendLog(*raw->jobLog, entry));
            }
            if (options_.keepInMemory) {
                raw->logLines.push_back(OutputFolder::FormatLogLine(entry));
            }
        });
    streams_.push_back(std::move(stream));
    return *streams_.back();
}

// Opens the links in turn. Each step runs only while error is empty, so the first failure is the
// one returned, and the common exit at the end closes whatever was opened before it.
std::string VirtualPrinter::Start() {
    std::string error;
    int wake[2];
    int serviceWake[2];
    // Both ends are non-blocking: a Wake on a full pipe returns at once, and the loop that drains
    // the pipe ends when it is empty instead of hanging.
    if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        return SystemError("cannot create the wake-up pipe");
    }
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    if (pipe2(serviceWake, O_NONBLOCK | O_CLOEXEC) != 0) {
        return SystemError("cannot create the wake-up pipe");
    }
    serviceWakeRead_ = serviceWake[0];
    serviceWakeWrite_ = serviceWake[1];
    if (sink_) {
        // Must exist before the first StreamNamed, which passes deferred_ to the interpreter; an
        // interpreter made earlier would keep a null sink.
        deferred_ = std::make_unique<DeferredSink>();
        paper_ = std::make_unique<WorkerPool>(1, kPiecesForThePaper);
    }
    if (options_.applyAddress && !InPrivateNetworkNamespace()) {
        return "--apply-address changes a network interface, so it runs only inside a network "
               "namespace of its own (ip netns, unshare -n)";
    }
    // Done before the state is first written at the end of Start, so the state file already shows
    // the adopted address.
    AdoptInterfaceIdentity();
    if (!options_.outFolder.empty()) {
        error = output_.Open(options_.outFolder);
        // The reading loop tells those waiting once the log lines are on disk.
        output_.OnLogsWritten([this] { Wake(wakeWrite_); });
    }
    if (error.empty() && options_.printPort != kPortOff) {
        // Made now and not at the first connection, so WaitForReceived finds the name from the
        // start; waiting for 0 bytes then succeeds at once instead of timing out.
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
        // The calls must run in this order, grant and unlock before the serial side is opened, and
        // || stops at the first that fails, so errno still belongs to it.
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
            // Only a missing path is created. stat filled nothing in that case, so the mode is set
            // by hand for the S_ISFIFO test below, and createdFifo_ lets CloseAll remove this FIFO
            // but leave one that was there before.
            if (errno == ENOENT && mkfifo(path.c_str(), 0600) == 0) {
                createdFifo_ = true;
                info.st_mode = S_IFIFO;
            } else {
                error = SystemError("cannot create the FIFO " + path);
            }
        }
        if (error.empty()) {
            deviceIsFifo_ = S_ISFIFO(info.st_mode);
            // O_NONBLOCK lets a FIFO open for reading with no writer yet. The reading side has to
            // come first: a non-blocking open for writing fails while nobody reads.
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

// Gives the simulated printer the address and mask of the first interface that is up and not
// loopback, but only when it listens on every address and none was configured. If no interface
// fits, the address stays zero.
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
                // The highest byte goes first: 0x0A0B0C0D is shifted by 24, 16, 8 and 0 and gives
                // 0A, 0B, 0C, 0D.
                state_.network.ip[i] = static_cast<uint8_t>(interface.address >> (24 - 8 * i));
                state_.network.mask[i] = static_cast<uint8_t>(interface.mask >> (24 - 8 * i));
            }
            return;
        }
    }
}

// The flag is set before the wake-up byte is written, so a loop woken by that byte finds it set;
// the other way round it could go back to sleep in poll.
void VirtualPrinter::Stop() {
    stopRequested_ = true;
    Wake(wakeWrite_);
}

// A failed write can be ignored: the pipe is full only when unread bytes already make poll return.
// Before Start the descriptor is negative and nothing happens.
void VirtualPrinter::Wake(int fd) {
    if (fd >= 0) {
        const uint8_t byte = 1;
        [[maybe_unused]] ssize_t ignored = write(fd, &byte, 1);
    }
}

PrinterState VirtualPrinter::State() const {
    std::lock_guard lock(mutex_);
    return state_;
}

// Applies one control line to the shared state. A change is passed to the state file before the
// lock is released, so the caller gets its outcome only after that, and no other change slips in
// between.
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

// Waits until the stream's first bytes are both drawn and on disk, hence the smaller of the two
// counts: with 500 drawn and 300 on disk, a wait for 400 goes on. An unknown name is not an error,
// since the stream may still appear; it gives false at the timeout.
bool VirtualPrinter::WaitForReceived(const std::string &name, uint64_t bytes,
                                     std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return progress_.wait_for(lock, timeout, [&] {
        for (const auto &stream : streams_) {
            if (stream->name == name) {
                return std::min(stream->drawn, stream->onDisk) >= bytes;
            }
        }
        return false;
    });
}

// Returns a copy made under the lock, as the stream may go on growing; an unknown name gives an
// empty list.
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

// Call with mutex_ held, since the whole of state_ is read.
void VirtualPrinter::StateChanged() {
    Report(output_.WriteState(StateToJson(state_)));
    stateUnwritten_ = false;
}

// Call with mutex_ held. It either flushes here and counts the interpreted bytes as on disk at
// once, or asks for the logs to be written in the background and leaves the counting to
// TakeWrittenLogs.
void VirtualPrinter::WriteOutput(Clock::time_point now, bool wholly) {
    if (stateUnwritten_) {
        StateChanged();
    }
    logsUnflushed_ = false;
    outputWritten_ = now;
    caughtUpAt_.reset();
    // A request of 0 means no background write was started, so the flush below does the work.
    const uint64_t request = wholly ? 0 : output_.WriteLogsSoon();
    if (request == 0) {
        Report(output_.Flush());
        // The flush covers what the outstanding requests asked for, and onDisk now takes the
        // newest counts.
        logsAsked_.clear();
        for (auto &stream : streams_) {
            stream->onDisk = stream->interpreter->Received();
        }
        progress_.notify_all();
        return;
    }
    // The counts are noted at the time of the request, so bytes interpreted while the logs are
    // being written are not credited to it.
    LogsAsked asked{request, {}};
    for (auto &stream : streams_) {
        asked.received.emplace_back(stream.get(), stream->interpreter->Received());
    }
    logsAsked_.push_back(std::move(asked));
}

// Credits the finished log requests to their streams. They are queued in the order asked: with 3,
// 4 and 5 waiting and 4 written, the first two are taken off and 5 stays.
void VirtualPrinter::TakeWrittenLogs() {
    std::lock_guard lock(mutex_);
    if (logsAsked_.empty()) {
        return;
    }
    const uint64_t written = output_.LogsWritten();
    bool told = false;
    while (!logsAsked_.empty() && logsAsked_.front().request <= written) {
        for (const auto &[stream, received] : logsAsked_.front().received) {
            // The count must not fall, or bytes already reported to a waiter would seem missing.
            stream->onDisk = std::max(stream->onDisk, received);
        }
        logsAsked_.pop_front();
        told = true;
    }
    if (told) {
        progress_.notify_all();
    }
}

// Each read that catches up with the sender moves the quiet deadline later, so steady small reads
// could put it off forever; the interval since the last output is the upper limit.
VirtualPrinter::Clock::time_point VirtualPrinter::OutputDueAt() const {
    const Clock::time_point due = outputWritten_ + kOutputInterval;
    return caughtUpAt_ ? std::min(due, *caughtUpAt_ + kQuietMoment) : due;
}

bool VirtualPrinter::OutputDue(Clock::time_point now) const {
    return (stateUnwritten_ || logsUnflushed_) && now >= OutputDueAt();
}

// Takes one read through recording, interpreting, replying and drawing. The raw bytes are recorded
// before they are interpreted, and mutex_ is let go between pieces so that the other thread and
// callers get a turn during a long read.
void VirtualPrinter::Receive(Stream &stream, std::span<const uint8_t> bytes, int replyFd,
                             bool socket, bool caughtUp) {
    {
        std::lock_guard lock(mutex_);
        Report(output_.AppendRaw(stream.name, bytes));
        if (options_.keepInMemory) {
            stream.captured.insert(stream.captured.end(), bytes.begin(), bytes.end());
        }
    }
    // A piece at a time, each handed to the paper before the next is interpreted, and the
    // reading waits while a few wait to be drawn: what waits stays small however much one
    // read brings. Without paper the read is one piece.
    const size_t pieceSize = deferred_ ? kDrawPiece : bytes.size();
    bool stateChanged = false;
    for (size_t done = 0; done < bytes.size(); done += pieceSize) {
        // With paper, a read of 20000 bytes is fed as 8192, 8192 and 3616. Without it the size is
        // that of the read, and an empty read never enters the loop.
        const size_t size = std::min(pieceSize, bytes.size() - done);
        const bool last = done + size == bytes.size();
        std::unique_lock lock(mutex_);
        const std::vector<uint8_t> reply = stream.interpreter->Feed(bytes.subspan(done, size));
        const bool statusPort = stream.name == kConfigStream;
        // No answer goes out on a link without a reply descriptor, such as the device path, or on
        // a status port told to be silent; the bytes are interpreted all the same.
        if (!reply.empty() && replyFd >= 0 && !(statusPort && state_.silentStatusPort)) {
            if (statusPort && (state_.statusDelayMilliseconds > 0 || !lateReplies_.empty())) {
                // Never ahead of an answer still held back, whatever the delay is now.
                auto due = Clock::now() + std::chrono::milliseconds(state_.statusDelayMilliseconds);
                for (const LateReply &late : lateReplies_) {
                    due = std::max(due, late.due);
                }
                // Each answer added here is due no sooner than those before it, so NextTimeout
                // need only look at the front. If one is held for another 500 ms and the delay is
                // then set to 0, the next is due in 500 ms too.
                lateReplies_.push_back({replyFd, due, reply});
            } else {
                Report(WriteReply(replyFd, socket, reply));
            }
        }
        // The call stands left of || so that it is made for each piece, even once stateChanged is
        // true.
        stateChanged = stream.interpreter->TakeStateChanged() || stateChanged;
        if (last) {
            // What the bytes did is on disk before anyone waiting for them is told: once
            // the sender has been caught up with and stays quiet a moment, and at least
            // every kOutputInterval while it pours in.
            const auto now = Clock::now();
            stateUnwritten_ = stateUnwritten_ || stateChanged;
            logsUnflushed_ = true;
            // Bytes still waiting mean the sender is not quiet yet.
            caughtUpAt_ = caughtUp ? std::optional(now) : std::nullopt;
            if (stream.side == Side::Service || OutputDue(now)) {
                // The status port's bytes are on disk at once; a print link's are written
                // out on the logs' thread while the next bytes are read.
                WriteOutput(now, stream.side == Side::Service);
            }
        }
        stream.lastData = Clock::now();
        // Draw takes mutex_ itself and may wait for the paper, whose completion callbacks need
        // mutex_ too; keeping the lock here would block both.
        lock.unlock();
        // Those waiting for the bytes are told once the whole read is done and on disk.
        Draw(stream, last);
    }
}

// Passes what the interpreter printed to the paper and, when settle is set, arranges for the
// stream's drawn count to rise once that output is finished. Call it without mutex_.
void VirtualPrinter::Draw(Stream &stream, bool settle) {
    // The recorded calls are taken from deferred_ without a lock, so this is left to the printing
    // side; a service stream prints nothing and is settled directly.
    const bool paper = deferred_ && stream.side == Side::Printing;
    if (paper && !deferred_->empty()) {
        paper_->Submit([this, calls = deferred_->Take()]() mutable { calls.DrawOnto(*sink_); });
    }
    if (!settle) {
        return;
    }
    // The count is copied now: if 300 bytes are in at this point and 500 by the time the paper is
    // done, only the 300 are marked as drawn.
    uint64_t received = 0;
    {
        std::lock_guard lock(mutex_);
        received = stream.interpreter->Received();
    }
    // The bytes are settled once the receipts they finished are on disk.
    auto markSettled = [this, &stream, received] {
        std::lock_guard lock(mutex_);
        stream.drawn = std::max(stream.drawn, received);
        progress_.notify_all();
    };
    if (paper) {
        // Once drawn, then once written.
        paper_->WhenDone([this, markSettled] { sink_->WhenWritten(markSettled); });
    } else {
        markSettled();
    }
}

// Blocks until everything handed to the paper so far is drawn and written. The callbacks refer to
// a local variable, so the wait has no timeout: returning early would leave them a dangling
// reference.
void VirtualPrinter::WaitForPaper() {
    if (!sink_) {
        return;
    }
    bool written = false;
    paper_->WhenDone([this, &written] {
        sink_->WhenWritten([this, &written] {
            // Setting the flag under the lock keeps the notification from falling between the
            // waiter's test and its sleep.
            std::lock_guard lock(mutex_);
            written = true;
            progress_.notify_all();
        });
    });
    std::unique_lock lock(mutex_);
    progress_.wait(lock, [&] { return written; });
}

// Does one read of control input and carries out the lines it completes; an unfinished line stays
// in controlBuffer_ for the next call.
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
    // Four full reads of 1024 bytes with no line end reach the limit of 4096 and are taken as one
    // line.
    while ((end = controlBuffer_.find('\n')) != std::string::npos ||
           controlBuffer_.size() >= kControlLineLimit) {
        const size_t take = end == std::string::npos ? controlBuffer_.size() : end;
        const std::string line = controlBuffer_.substr(0, take);
        // The line end is removed with its line; a piece cut at the limit has none to remove.
        controlBuffer_.erase(0, end == std::string::npos ? take : take + 1);
        // Blank lines are skipped and get no reply.
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            continue;
        }
        const ControlOutcome outcome = Control(line);
        if (replyFd >= 0) {
            const std::string text = outcome.reply + "\n";
            Report(WriteReply(replyFd, false, AsBytes(text)));
        }
        // Lines already in the buffer are still carried out; the serving loop tests quit_ after
        // its current pass.
        if (outcome.quit) {
            quit_ = true;
        }
    }
}

// Ends what an interpreter still holds back once its link has been idle long enough, or at once
// when all is set, and writes output that has fallen due.
void VirtualPrinter::FlushIdle(Side side, bool all) {
    std::vector<Stream *> ended;
    {
        std::lock_guard lock(mutex_);
        const auto now = Clock::now();
        const auto idle = std::chrono::milliseconds(options_.idleMilliseconds);
        for (auto &stream : streams_) {
            if (stream->side == side && stream->interpreter->HasPending() &&
                (all || now - stream->lastData >= idle)) {
                stream->interpreter->Flush();
                // The flush may change the state, so this comes before the output is written; the
                // call is left of || so it is not skipped when a write is already owed.
                stateUnwritten_ = stream->interpreter->TakeStateChanged() || stateUnwritten_;
                ended.push_back(stream.get());
            }
        }
        if (all || !ended.empty() || (side == Side::Printing && OutputDue(now))) {
            WriteOutput(now, all || side == Side::Service);
        }
    }
    // Drawn only after the lock is released, because Draw takes it again.
    for (Stream *stream : ended) {
        Draw(*stream);
    }
}

// Gives the milliseconds poll may sleep on this side before something is due; -1 lets it sleep
// until a descriptor is ready.
int VirtualPrinter::NextTimeout(Side side) const {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    const auto idle = std::chrono::milliseconds(options_.idleMilliseconds);
    long long best = -1;
    if (side == Side::Service && !lateReplies_.empty()) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(lateReplies_.front().due - now).count();
        best = std::max<long long>(left, 0);
    }
    if (side == Side::Printing && (stateUnwritten_ || logsUnflushed_)) {
        // Rounded up: with 0.4 ms left, a timeout of 0 would make the loop spin until the moment
        // comes.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(OutputDueAt() - now).count();
        best = std::max<long long>(left, 0);
    }
    for (const auto &stream : streams_) {
        if (stream->side != side || !stream->interpreter->HasPending()) {
            continue;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(stream->lastData + idle - now)
                .count();
        // The cast cuts off the fraction, so one is added: 10.6 ms left becomes 11, and the stream
        // is really idle on waking. A deadline already past gives 1.
        const long long wait = std::max<long long>(left, 0) + 1;
        best = best < 0 ? wait : std::min(best, wait);
    }
    return static_cast<int>(best);
}

// The order at the end matters. The service thread is told to stop, woken and joined before the
// last flushes, the flushes hand their output to the paper before it is waited for, and the
// descriptors are closed last.
void VirtualPrinter::Run(int stopFd, int controlFd, int replyFd) {
    serviceStop_ = false;
    std::thread service([this] { Serve(); });
    ServePrinting(stopFd, controlFd, replyFd);
    serviceStop_ = true;
    Wake(serviceWakeWrite_);
    service.join();
    FlushIdle(Side::Service, true);
    FlushIdle(Side::Printing, true);
    WaitForPaper();
    CloseAll();
}

// incoming_ is where new print connections are handed over under the lock; printConnections_ is
// then used by the printing loop without one.
void VirtualPrinter::TakeIncomingConnections() {
    std::lock_guard lock(mutex_);
    for (int fd : incoming_) {
        printConnections_.push_back({fd, &StreamNamed(kPrintStream)});
    }
    incoming_.clear();
}

// Reads once from a connection. On its end or an error the entry stays in the list with a closed
// descriptor, because the caller still holds indices into that list.
void VirtualPrinter::ReadConnection(std::vector<Connection> &connections, size_t index,
                                    std::vector<uint8_t> &buffer) {
    Connection &connection = connections[index];
    const ssize_t n = read(connection.fd, buffer.data(), buffer.size());
    if (n > 0) {
        Receive(*connection.stream, {buffer.data(), static_cast<size_t>(n)}, connection.fd, true,
                NothingWaiting(connection.fd));
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        // Must come before the close: the system may give the same number to the next connection,
        // which would then receive an answer held back for this one.
        DropLateReplies(connection.fd);
        CloseFd(connection.fd);
        // A descriptor is free again: the service thread may accept once more.
        Wake(serviceWakeWrite_);
    }
}

// The poll loop of the print links. Each pass takes over new connections, rebuilds the watch list,
// handles what is ready, then credits written logs and flushes idle streams; quit_ or a Stop ends
// it between passes.
void VirtualPrinter::ServePrinting(int stopFd, int controlFd, int replyFd) {
    enum class Kind { Wake, StopSignal, Control, Pty, Device, Connection };
    std::vector<pollfd> fds;
    std::vector<std::pair<Kind, size_t>> kinds;
    std::vector<uint8_t> buffer(kReadSize);
    // fds and kinds grow together, so the same index finds the descriptor and what it is for;
    // links that are not open are left out.
    auto watch = [&](int fd, Kind kind, size_t index = 0) {
        if (fd >= 0) {
            fds.push_back({fd, POLLIN, 0});
            kinds.emplace_back(kind, index);
        }
    };
    Stream *serial = nullptr;
    Stream *device = nullptr;
    {
        std::lock_guard lock(mutex_);
        serial = ptyMaster_ >= 0 ? &StreamNamed(kSerialStream) : nullptr;
        device = deviceFd_ >= 0 ? &StreamNamed(kDeviceStream) : nullptr;
    }
    while (!quit_ && !stopRequested_) {
        TakeIncomingConnections();
        fds.clear();
        kinds.clear();
        watch(wakeRead_, Kind::Wake);
        watch(stopFd, Kind::StopSignal);
        if (controlOpen_) {
            watch(controlFd, Kind::Control);
        }
        watch(ptyMaster_, Kind::Pty);
        watch(deviceFd_, Kind::Device);
        for (size_t i = 0; i < printConnections_.size(); ++i) {
            watch(printConnections_[i].fd, Kind::Connection, i);
        }
        const int ready = poll(fds.data(), fds.size(), NextTimeout(Side::Printing));
        // A signal is no failure: ready is then negative, the descriptors are passed over and the
        // due work below still runs.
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
                    // Empties the pipe, so many wake-ups cost one pass; a byte left behind would
                    // make the next poll return at once.
                    while (read(fd, drain, sizeof drain) > 0) {
                    }
                    break;
                }
                case Kind::StopSignal:
                    // The descriptor is not read; being ready is enough to end the loop.
                    quit_ = true;
                    break;
                case Kind::Control:
                    HandleControl(fd, replyFd);
                    break;
                case Kind::Pty: {
                    const ssize_t n = read(fd, buffer.data(), buffer.size());
                    if (n > 0) {
                        Receive(*serial, {buffer.data(), static_cast<size_t>(n)}, fd, false,
                                NothingWaiting(fd));
                    }
                    break;
                }
                case Kind::Device: {
                    const ssize_t n = read(fd, buffer.data(), buffer.size());
                    if (n > 0) {
                        Receive(*device, {buffer.data(), static_cast<size_t>(n)}, -1, false,
                                NothingWaiting(fd));
                    } else if (n == 0 && !deviceIsFifo_) {
                        // A plain file has been read to its end.
                        CloseFd(deviceFd_);
                    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                        Report(SystemError("cannot read " + options_.devicePath));
                        CloseFd(deviceFd_);
                    }
                    break;
                }
                case Kind::Connection:
                    ReadConnection(printConnections_, kinds[i].second, buffer);
                    break;
            }
        }
        // Removed only after the pass, since the indices in kinds would point at the wrong
        // connections if the list shrank during it.
        std::erase_if(printConnections_, [](const Connection &c) { return c.fd < 0; });
        // Finished log writes wake poll through the pipe, so their waiters are told in the same
        // pass.
        TakeWrittenLogs();
        FlushIdle(Side::Printing, false);
    }
}

// Closes the links after a failed Start, at the end of Run and in the destructor. CloseFd marks
// each descriptor closed and the lists are emptied, so a second call finds nothing to do. The
// other threads must have ended, as most of this runs without the lock.
void VirtualPrinter::CloseAll() {
    {
        std::lock_guard lock(mutex_);
        lateReplies_.clear();
    }
    for (auto *connections : {&printConnections_, &statusConnections_}) {
        for (Connection &connection : *connections) {
            CloseFd(connection.fd);
        }
        connections->clear();
    }
    for (int &fd : incoming_) {
        CloseFd(fd);
    }
    incoming_.clear();
    CloseFd(printListener_);
    CloseFd(statusListener_);
    CloseFd(discoverySocket_);
    CloseFd(ptySlave_);
    CloseFd(ptyMaster_);
    CloseFd(deviceKeepOpen_);
    CloseFd(deviceFd_);
    // Cleared after the removal, so a later call does not delete a file that someone else has
    // since put at the path.
    if (createdFifo_) {
        unlink(options_.devicePath.c_str());
        createdFifo_ = false;
    }
}

}  // namespace vprinter
