#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/virtual-printer/Control.h"
#include "tools/virtual-printer/DeferredSink.h"
#include "tools/virtual-printer/Interpreter.h"
#include "tools/virtual-printer/OutputFolder.h"
#include "tools/virtual-printer/PrintSink.h"
#include "tools/virtual-printer/PrinterState.h"
#include "tools/virtual-printer/WorkerPool.h"

namespace vprinter {

inline constexpr int kPortOff = -1;  // a port option that opens no socket

struct Options {
    std::string bindAddress = "127.0.0.1";
    int printPort = 9100;  // 0 takes any free port
    int statusPort = 4000;
    int discoveryPort = 9000;
    bool pty = false;
    std::string devicePath;  // a FIFO (created when missing) or a file read once
    std::string outFolder;
    int idleMilliseconds = 2000;  // quiet time after which a stream's job ends
    // Keep every stream's bytes and log lines in memory too (for tests: Captured, LogLines).
    bool keepInMemory = false;
    // A SAVE with this printer's MAC also moves the interface that holds its address, and
    // listeners bound to that address, to the new one. Only in a network namespace of its
    // own.
    bool applyAddress = false;
    PrinterState initial;
};

// The stream names, which are also the file names under the output folder.
inline constexpr const char *kPrintStream = "print";
inline constexpr const char *kConfigStream = "config";
inline constexpr const char *kSerialStream = "serial";
inline constexpr const char *kDeviceStream = "device";

// The virtual printer: its transports, the state, the output. Run serves the print links
// (print port connections, pty, device) and the control lines on the thread that calls
// it, and hands what they print to a thread that draws; a thread of its own accepts
// connections and answers the status port and discovery, so that neither ever waits for
// a receipt being drawn. Start and Run
// belong to one thread; the other public operations may be called from any.
class VirtualPrinter {
  public:
    VirtualPrinter(Options options, std::unique_ptr<PrintSink> sink);
    ~VirtualPrinter();
    VirtualPrinter(const VirtualPrinter &) = delete;
    VirtualPrinter &operator=(const VirtualPrinter &) = delete;

    // Opens every transport the options ask for; on failure returns the reason, and
    // whatever was opened is closed again.
    std::string Start();
    // Serves until Stop() is called, stopFd becomes readable or a control line says
    // quit; control lines are read from controlFd (-1 for none) and answered on replyFd.
    // Every stream is flushed and every transport closed before it returns.
    void Run(int stopFd = -1, int controlFd = -1, int replyFd = -1);
    void Stop();

    // Bound ports (after Start), and the serial side of the pty.
    int printPort() const { return printPort_; }
    int statusPort() const { return statusPort_; }
    int discoveryPort() const { return discoveryPort_; }
    const std::string &ptyPath() const { return ptyPath_; }
    const std::string &devicePath() const { return options_.devicePath; }

    PrinterState State() const;
    ControlOutcome Control(std::string_view line);
    // Waits until the stream has received at least the given number of bytes and
    // interpreted (and drawn) everything complete; false when the time ran out first.
    bool WaitForReceived(const std::string &stream, uint64_t bytes,
                         std::chrono::milliseconds timeout);
    // With keepInMemory: the bytes a stream received and its log lines so far.
    std::vector<uint8_t> Captured(const std::string &stream) const;
    std::vector<std::string> LogLines(const std::string &stream) const;

  private:
    using Clock = std::chrono::steady_clock;
    struct Stream;
    struct Connection {
        int fd = -1;
        Stream *stream = nullptr;
    };
    // The threads: Run's serves the print links (the paper's draws), the service thread
    // the rest.
    enum class Side { Printing, Service };

    Stream &StreamNamed(const std::string &name);
    // CAUGHT_UP: nothing more waits to be read where the bytes came from.
    void Receive(Stream &stream, std::span<const uint8_t> bytes, int replyFd, bool mayReply,
                 bool caughtUp);
    // Hands what the print links' commands put on paper to the paper's thread; with
    // settle, tells those waiting that the stream's bytes so far are done once what they
    // printed is drawn and the receipts they finished are written (and, by WriteOutput,
    // once their log lines and the state are on disk).
    void Draw(Stream &stream, bool settle = true);
    // Until everything handed to the paper is drawn and written, and the streams told.
    void WaitForPaper();
    void ServePrinting(int stopFd, int controlFd, int replyFd);
    void TakeIncomingConnections();
    void ReadConnection(std::vector<Connection> &connections, size_t index,
                        std::vector<uint8_t> &buffer);
    void Serve();
    void AcceptConnections(int listener, bool status);
    // Connections never take the descriptors the output files and pictures need.
    bool DescriptorsToSpare() const;
    void StopAccepting();
    void HandleDatagram();
    void MoveToAddress(const std::array<uint8_t, 4> &oldIp);
    std::string Reopen(const std::string &address);
    // Listening on every address with no IP of its own given, the printer reports the
    // address and mask of its first interface that is up.
    void AdoptInterfaceIdentity();
    void HandleControl(int controlFd, int replyFd);
    void FlushIdle(Side side, bool all);
    void SendDueReplies();
    void DropLateReplies(int fd);
    int NextTimeout(Side side) const;
    // Writes state.json (under mutex_).
    void StateChanged();
    // Writes state.json and has the job logs written out: WHOLLY, before it returns;
    // otherwise on the logs' thread, the streams told by TakeWrittenLogs once they are.
    void WriteOutput(Clock::time_point now, bool wholly);
    // Tells the streams whose log lines the logs' thread has written out since.
    void TakeWrittenLogs();
    // True when state.json or the job logs lag behind the print links and their time to
    // be written has come (under mutex_).
    bool OutputDue(Clock::time_point now) const;
    Clock::time_point OutputDueAt() const;
    void Report(const std::string &error);
    static void Wake(int fd);
    void CloseAll();

    Options options_;
    std::unique_ptr<PrintSink> sink_;
    // The print links' paper while their commands are interpreted; drawn onto sink_ by Draw.
    std::unique_ptr<DeferredSink> deferred_;
    mutable std::mutex mutex_;
    std::condition_variable progress_;
    PrinterState state_;
    OutputFolder output_;
    // What the print links' bytes did reaches state.json and the job logs once the
    // sender has been caught up with and has stayed quiet for kQuietMoment, and at least
    // every kOutputInterval while a stream pours in, instead of after every read
    // (replacing state.json costs the file system about a millisecond); the end of a job
    // and of the run write them at once.
    static constexpr std::chrono::milliseconds kOutputInterval{100};
    static constexpr std::chrono::milliseconds kQuietMoment{2};
    bool stateUnwritten_ = false;
    bool logsUnflushed_ = false;
    Clock::time_point outputWritten_{};
    std::optional<Clock::time_point> caughtUpAt_;
    // Log writes asked of the logs' thread and not yet done: each with the bytes of
    // every stream interpreted when it was asked.
    struct LogsAsked {
        uint64_t request;
        std::vector<std::pair<Stream *, uint64_t>> received;
    };
    std::deque<LogsAsked> logsAsked_;
    std::vector<std::unique_ptr<Stream>> streams_;
    // Print port connections: accepted by the service thread into incoming_ (under
    // mutex_), then read by Run's thread.
    std::vector<int> incoming_;
    std::vector<Connection> printConnections_;
    std::vector<Connection> statusConnections_;  // the service thread's
    // Answers of the status port held back by its delay, in the order they go.
    struct LateReply {
        int fd;
        std::chrono::steady_clock::time_point due;
        std::vector<uint8_t> bytes;
    };
    std::vector<LateReply> lateReplies_;
    std::string controlBuffer_;
    bool controlOpen_ = true;
    bool quit_ = false;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> serviceStop_{false};
    bool transportsMoved_ = false;
    // The service thread's: whether it watches the listeners, and whether connections
    // wait for descriptors since the limit was reported.
    bool accepting_ = true;
    bool shortOfDescriptors_ = false;

    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    int serviceWakeRead_ = -1;
    int serviceWakeWrite_ = -1;
    int printListener_ = -1;
    int statusListener_ = -1;
    int discoverySocket_ = -1;
    int ptyMaster_ = -1;
    int ptySlave_ = -1;
    int deviceFd_ = -1;
    int deviceKeepOpen_ = -1;
    bool createdFifo_ = false;
    bool deviceIsFifo_ = false;
    int printPort_ = kPortOff;
    int statusPort_ = kPortOff;
    int discoveryPort_ = kPortOff;
    std::string ptyPath_;
    // Draws what deferred_ kept on sink_, a piece at a time in order, on a thread of its
    // own while the next bytes are interpreted. Last, so that it is gone before what its
    // drawing uses.
    std::unique_ptr<WorkerPool> paper_;
};

}  // namespace vprinter
