#pragma once

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tools/virtual-printer/Bytes.h"
#include "tools/virtual-printer/Interpreter.h"

namespace vprinter {

// The job logs of the --out folder, formatted and written on threads of their own, so
// that a stream pouring in is interpreted while the lines of its last commands are
// written: lines are handed over a batch at a time (a few batches may wait), several
// batches are formatted at once, and each is written in its turn, a log's lines at a time.
// Append, Flush and the destructor belong to callers that take turns (the output folder is
// used under one lock).
class JobLogWriter {
  public:
    // The bytes of a command shown in its log line; past them, the line gives the count.
    static constexpr size_t kShownBytes = 32;

    // FORMATTERS threads format batches side by side.
    explicit JobLogWriter(size_t formatters = 1) : formatterCount_(formatters) {}
    ~JobLogWriter();
    JobLogWriter(const JobLogWriter &) = delete;
    JobLogWriter &operator=(const JobLogWriter &) = delete;

    struct Log;
    // The log at PATH, opened for appending; null (and the reason in ERROR) on failure.
    Log *Open(const std::string &path, std::string &error);
    // Appends a line to a log; returns an empty text or the reason of the writing
    // thread's failure since last asked.
    std::string Append(Log &log, const LogEntry &entry) {
        const bool text = entry.textHost != 0;
        Line &line = AddLine(log, text ? AsText(entry.bytes) : entry.meaning,
                             text ? Kind::Text : Kind::Command);
        line.offset = entry.offset;
        line.size = entry.bytes.size();
        line.textHost = entry.textHost;
        std::copy_n(entry.bytes.begin(), std::min(entry.bytes.size(), kShownBytes),
                    line.shown.begin());
        return Full() ? HandOverFull() : std::string();
    }
    // Appends BYTES as they are (a capture); returns as Append does.
    std::string AppendRaw(Log &log, std::span<const uint8_t> bytes) {
        AddLine(log, AsText(bytes), Kind::Raw);
        return Full() ? HandOverFull() : std::string();
    }
    // Returns once every line appended so far is written, with the first failure since
    // last asked.
    std::string Flush();
    // Asks the writing thread to write out every line appended so far, after the lines
    // before them, without waiting for it; returns the request's number (counted from 1).
    uint64_t WriteOutSoon();
    // The number of the last request whose lines are all written.
    uint64_t WrittenOut();
    // Called on the writing thread each time a request is done; set before the first.
    void OnWrittenOut(std::function<void()> notice) { writtenOutNotice_ = std::move(notice); }

    // The start of a log line: the offset, the bytes shown and the blanks before the
    // meaning.
    static void AppendLogLineHead(std::string &text, uint64_t offset,
                                  std::span<const uint8_t> shown, size_t size);

    struct FileCloser {
        void operator()(std::FILE *file) const { std::fclose(file); }
    };
    struct Log {
        std::unique_ptr<std::FILE, FileCloser> file;
        std::string path;
    };

  private:
    // Lines handed over at a time; a batch is handed over sooner when its texts (or
    // captured bytes) come to kBatchBytes.
    static constexpr size_t kBatchLines = 8192;
    static constexpr size_t kBatchBytes = size_t{1} << 20;

    enum class Kind : uint8_t {
        Command,  // the meaning is the command's
        Text,     // the meaning is the run's bytes, quoted when formatted
        Raw,      // the meaning is bytes to write as they are, not a log line
    };
    struct Line {
        Log *log = nullptr;
        uint64_t offset = 0;
        size_t size = 0;
        std::array<uint8_t, kShownBytes> shown{};
        size_t meaningStart = 0;  // in the batch's meanings
        size_t meaningLength = 0;
        int textHost = 0;
        Kind kind = Kind::Command;
    };
    // A stretch of a batch's text that goes to one log.
    struct Piece {
        Log *log = nullptr;
        size_t start = 0;
        size_t length = 0;
    };
    struct Batch {
        std::vector<Line> lines;
        std::string meanings;  // one after the other, so that a line costs no allocation
        std::string text;      // the lines formatted
        // Room enough for the text, made on the appender's thread: a formatting thread's
        // own heap would keep what it once took.
        size_t textRoom = 0;
        std::vector<Piece> pieces;
        uint64_t number = 0;           // in the order handed over, from 1
        uint64_t writeOutRequest = 0;  // once its lines are written, the request is done
        bool empty() const { return lines.empty() && writeOutRequest == 0; }
    };

    // Appended for every line: kept where the compiler sees it.
    Line &AddLine(Log &log, std::string_view meaning, Kind kind) {
        Line &line = filling_.lines.emplace_back();
        line.log = &log;
        line.kind = kind;
        line.meaningStart = filling_.meanings.size();
        line.meaningLength = meaning.size();
        filling_.meanings += meaning;
        filling_.textRoom += LineRoom(meaning.size(), kind);
        return line;
    }
    // The most text a line of LENGTH bytes of meaning takes as formatted, and on the way.
    static size_t LineRoom(size_t length, Kind kind);
    bool Full() const {
        return filling_.lines.size() >= kBatchLines || filling_.meanings.size() >= kBatchBytes;
    }
    // Hands the full batch being filled over; returns as Append does.
    std::string HandOverFull();
    // Gives the batch being filled to the formatting threads, once there is room for it.
    void HandOver(std::unique_lock<std::mutex> &lock);
    void StartThreads();
    void Format();
    void Write();
    static void FormatLines(Batch &batch);
    static std::string WritePieces(Batch &batch);
    std::string TakeFailure();

    std::map<std::string, Log> logs_;  // by path; a log stays where it is once opened
    Batch filling_;
    const size_t formatterCount_;
    std::vector<std::thread> formatters_;
    std::thread writer_;
    std::mutex mutex_;
    std::condition_variable handedOver_;  // to the formatting threads
    std::condition_variable formatted_;   // to the writing thread
    std::condition_variable written_;     // to the appender
    // Under mutex_:
    std::deque<Batch> waiting_;          // to be formatted
    std::map<uint64_t, Batch> toWrite_;  // formatted, by number
    uint64_t handedOverCount_ = 0;
    uint64_t nextToWrite_ = 1;
    size_t inFlight_ = 0;  // handed over and not yet written
    std::vector<Batch> spare_;
    bool stop_ = false;
    std::string failure_;
    uint64_t requested_ = 0;
    uint64_t writtenOut_ = 0;
    std::function<void()> writtenOutNotice_;
};

}  // namespace vprinter
