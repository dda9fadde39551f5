/*
 * Keeps the output folder's files in three ways. Captures and job logs go through two
 * JobLogWriters, each writing on its own thread; other lines go straight to stdio files that stay
 * open in files_; state.json is replaced as a whole. Until Open succeeds folder_ is empty, and the
 * calls that check enabled() do nothing and report no failure.
 */
#include "tools/virtual-printer/OutputFolder.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

#include "tools/virtual-printer/Bytes.h"

namespace vprinter {

namespace {

// Reads errno, so it has to be called before another library call can change it.
std::string Failure(const std::string &what, const std::string &path) {
    return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

std::string OutputFolder::Open(const std::string &folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder)) {
        return "cannot create the output folder " + folder +
               (error ? ": " + error.message() : std::string());
    }
    // Set only after success, so a first Open that fails leaves enabled() false.
    folder_ = folder;
    return {};
}

std::FILE *OutputFolder::FileNamed(const std::string &name, std::string &error) {
    auto found = files_.find(name);
    if (found != files_.end()) {
        return found->second.get();
    }
    const std::string path = folder_ + "/" + name;
    // Appending keeps what the file already holds, and binary mode leaves line ends as they are
    // given.
    std::FILE *file = std::fopen(path.c_str(), "ab");
    if (file == nullptr) {
        error = Failure("cannot open", path);
        return nullptr;
    }
    files_.emplace(name, File(file));
    return file;
}

std::string OutputFolder::AppendRaw(const std::string &stream, std::span<const uint8_t> bytes) {
    if (!enabled() || bytes.empty()) {
        return {};
    }
    std::string error;
    JobLogWriter::Log *capture = WriterLog(captures_, captureFiles_, stream, ".bin", error);
    return capture != nullptr ? captures_.AppendRaw(*capture, bytes) : error;
}

JobLogWriter::Log *OutputFolder::WriterLog(JobLogWriter &writer,
                                           std::map<std::string, JobLogWriter::Log *> &opened,
                                           const std::string &stream, const char *extension,
                                           std::string &error) {
    auto found = opened.find(stream);
    if (found == opened.end()) {
        // A failed open leaves no entry in OPENED, so the next call for the stream tries again.
        JobLogWriter::Log *log = writer.Open(folder_ + "/" + stream + extension, error);
        if (log == nullptr) {
            return nullptr;
        }
        found = opened.emplace(stream, log).first;
    }
    return found->second;
}

std::string OutputFolder::FormatLogLine(const LogEntry &entry) {
    std::string line;
    // The head gets at most 32 bytes but the full size: for a command of 100 bytes, the first 32
    // and the number 100.
    JobLogWriter::AppendLogLineHead(
        line, entry.offset,
        entry.bytes.first(std::min(entry.bytes.size(), JobLogWriter::kShownBytes)),
        entry.bytes.size());
    AppendMeaning(line, entry);
    return line;
}

JobLogWriter::Log *OutputFolder::JobLog(const std::string &stream, std::string &error) {
    return WriterLog(logs_, jobLogs_, stream, ".log", error);
}

std::string OutputFolder::AppendLine(const std::string &name, const std::string &line) {
    return Write(name, line, true);
}

std::string OutputFolder::Write(const std::string &name, const std::string &line, bool flush) {
    std::string error;
    if (!enabled()) {
        return error;
    }
    std::FILE *file = FileNamed(name, error);
    // The chain stops at the first step that fails; the fflush moves the line out of stdio's
    // buffer before the call returns.
    if (file != nullptr && (std::fwrite(line.data(), 1, line.size(), file) != line.size() ||
                            std::fputc('\n', file) == EOF || (flush && std::fflush(file) != 0))) {
        error = Failure("cannot write", folder_ + "/" + name);
    }
    return error;
}

uint64_t OutputFolder::WriteLogsSoon() {
    if (!enabled()) {
        return 0;
    }
    // Both count the same requests.
    captures_.WriteOutSoon();
    // Requests are made only here, one to each writer, so this number holds for both.
    return logs_.WriteOutSoon();
}

uint64_t OutputFolder::LogsWritten() {
    // A request is done once the slower writer has done it: with 5 from the logs and 4 from the
    // captures, the answer is 4.
    return std::min(logs_.WrittenOut(), captures_.WrittenOut());
}

// Each writer calls NOTICE for itself, so it comes twice a request, on two threads; at the first
// call LogsWritten may still give the earlier number.
void OutputFolder::OnLogsWritten(const std::function<void()> &notice) {
    logs_.OnWrittenOut(notice);
    captures_.OnWrittenOut(notice);
}

std::string OutputFolder::Flush() {
    std::string error = captures_.Flush();
    // The logs are flushed even when the captures failed; only the first failure is kept.
    if (std::string logs = logs_.Flush(); error.empty()) {
        error = std::move(logs);
    }
    for (const auto &[name, file] : files_) {
        if (std::fflush(file.get()) != 0 && error.empty()) {
            error = Failure("cannot write", folder_ + "/" + name);
        }
    }
    return error;
}

std::string OutputFolder::WriteState(const std::string &json) {
    if (!enabled()) {
        return {};
    }
    const std::string path = folder_ + "/state.json";
    const std::string temporary = path + ".tmp";
    std::FILE *file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        return Failure("cannot create", temporary);
    }
    const bool written = std::fwrite(json.data(), 1, json.size(), file) == json.size() &&
                         std::fputc('\n', file) != EOF;
    // fclose comes first in the test so that the file is closed even after a failed write. It also
    // writes what stdio still buffers, so its own result counts.
    if (std::fclose(file) != 0 || !written) {
        // The reason is put together before remove, which could change errno.
        std::string error = Failure("cannot write", temporary);
        std::remove(temporary.c_str());
        return error;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::string error = Failure("cannot replace", path);
        std::remove(temporary.c_str());
        return error;
    }
    return {};
}

}  // namespace vprinter
