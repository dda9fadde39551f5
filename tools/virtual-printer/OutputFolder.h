#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "tools/virtual-printer/Interpreter.h"
#include "tools/virtual-printer/JobLogWriter.h"

namespace vprinter {

// The --out folder: per stream NAME.bin (the raw bytes, as received) and NAME.log (one
// line per command: offset, bytes, meaning), discovery.log, and state.json rewritten
// after every change (through a temporary file, so readers never see half a state).
// discovery.log is on disk as soon as it is appended; the captures and the job logs are
// written each by a JobLogWriter, and are on disk once Flush returns, once the request of
// a WriteLogsSoon is counted in LogsWritten, and when the folder is closed.
class OutputFolder {
  public:
    OutputFolder() = default;
    OutputFolder(const OutputFolder &) = delete;
    OutputFolder &operator=(const OutputFolder &) = delete;

    // Creates the folder when needed; returns an empty text or the reason of the failure.
    std::string Open(const std::string &folder);
    bool enabled() const { return !folder_.empty(); }
    const std::string &folder() const { return folder_; }

    // Each returns an empty text or the reason of the failure.
    std::string AppendRaw(const std::string &stream, std::span<const uint8_t> bytes);
    // The job log of STREAM (STREAM.log), opened the first time; null (and the reason in
    // ERROR) on failure. It stays the same while the folder is open.
    JobLogWriter::Log *JobLog(const std::string &stream, std::string &error);
    std::string AppendLog(JobLogWriter::Log &log, const LogEntry &entry) {
        return logs_.Append(log, entry);
    }
    std::string AppendLine(const std::string &file, const std::string &line);
    std::string WriteState(const std::string &json);
    // Writes out what the job logs hold buffered.
    std::string Flush();
    // The captures and job logs so far are written out on their own threads, which call
    // NOTICE once they are; returns the request's number, or 0 when nothing is written.
    uint64_t WriteLogsSoon();
    // The number of the last such request whose bytes and lines are all on disk.
    uint64_t LogsWritten();
    void OnLogsWritten(const std::function<void()> &notice);

    // The text of one log line, without its line end.
    static std::string FormatLogLine(const LogEntry &entry);

  private:
    struct FileCloser {
        void operator()(std::FILE *file) const { std::fclose(file); }
    };
    using File = std::unique_ptr<std::FILE, FileCloser>;
    std::FILE *FileNamed(const std::string &name, std::string &error);
    // The log of STREAM (with EXTENSION) that WRITER writes, opened the first time.
    JobLogWriter::Log *WriterLog(JobLogWriter &writer,
                                 std::map<std::string, JobLogWriter::Log *> &opened,
                                 const std::string &stream, const char *extension,
                                 std::string &error);
    std::string Write(const std::string &name, const std::string &line, bool flush);

    std::string folder_;
    std::map<std::string, File> files_;
    // The job logs take the most formatting: several threads share it.
    static constexpr size_t kLogFormatters = 3;
    JobLogWriter logs_{kLogFormatters};
    std::map<std::string, JobLogWriter::Log *> jobLogs_;  // by stream
    // The captures are written as the logs are, on a thread of their own.
    JobLogWriter captures_;
    std::map<std::string, JobLogWriter::Log *> captureFiles_;  // by stream
};

}  // namespace vprinter
