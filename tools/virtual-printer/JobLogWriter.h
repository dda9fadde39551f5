#pragma once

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

#include "tools/virtual-printer/Interpreter.h"

namespace vprinter {

// The job logs of the --out folder, formatted and written on a thread of their own, so
// that a stream pouring in is interpreted while the lines of its last commands are
// written: lines are handed over a batch at a time (a few batches may wait), and each
// log is written a hundred kilobytes or so at a time. Append, Flush and the destructor
// belong to callers that take turns (the output folder is used under one lock).
class JobLogWriter {
  public:
    // The bytes of a command shown in its log line; past them, the line gives the count.
    static constexpr size_t kShownBytes = 32;

    JobLogWriter() = default;
    ~JobLogWriter();
    JobLogWriter(const JobLogWriter &) = delete;
    JobLogWriter &operator=(const JobLogWriter &) = delete;

    struct Log;
    // The log at PATH, opened for appending; null (and the reason in ERROR) on failure.
    Log *Open(const std::string &path, std::string &error);
    // Appends a line to a log; returns an empty text or the reason of the writing
    // thread's failure since last asked.
    std::string Append(Log &log, const LogEntry &entry);
    // Appends BYTES as they are (a capture); returns as Append does.
    std::string AppendRaw(Log &log, std::span<const uint8_t> bytes);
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

    // The text of one log line, without its line end.
    static void AppendLogLine(std::string &text, uint64_t offset, std::span<const uint8_t> shown,
                              size_t size, std::string_view meaning);

    struct FileCloser {
        void operator()(std::FILE *file) const { std::fclose(file); }
    };
    struct Log {
        std::unique_ptr<std::FILE, FileCloser> file;
        std::string path;
        // The writing thread's while it runs: the first USED bytes wait to be written,
        // the rest is room for the next lines.
        std::string buffered;
        size_t used = 0;
    };

  private:
    struct Line {
        Log *log = nullptr;
        uint64_t offset = 0;
        size_t size = 0;
        std::array<uint8_t, kShownBytes> shown{};
        size_t meaningStart = 0;  // in the batch's meanings
        size_t meaningLength = 0;
        bool raw = false;  // the meaning is bytes to write as they are, not a log line
    };
    struct Batch {
        std::vector<Line> lines;
        std::string meanings;          // one after the other, so that a line costs no allocation
        std::vector<Log *> logs;       // that its lines go to
        uint64_t writeOutRequest = 0;  // once its lines are written, the logs are written out
        bool empty() const { return lines.empty() && writeOutRequest == 0; }
    };

    Line &AddLine(Log &log, std::string_view meaning);
    // Hands the batch being filled over once it is full.
    std::string HandOverWhenFull();
    // Gives the batch being filled to the writing thread, once the one before is taken.
    void HandOver(std::unique_lock<std::mutex> &lock);
    void Run();
    static std::string WriteLines(Batch &batch);
    // Formats a line into the room past what its log holds.
    static void WriteLine(Log &log, const Line &line, std::string_view meanings);
    static std::string WriteOut(Log &log);
    std::string TakeFailure();

    std::map<std::string, Log> logs_;  // by path; a log stays where it is once opened
    Batch filling_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Under mutex_:
    std::deque<Batch> handed_;
    std::vector<Batch> spare_;
    bool writing_ = false;
    bool stop_ = false;
    std::string failure_;
    uint64_t requested_ = 0;
    uint64_t writtenOut_ = 0;
    std::function<void()> writtenOutNotice_;
    std::thread thread_;
};

}  // namespace vprinter
