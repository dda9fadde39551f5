#include "tools/virtual-printer/OutputFolder.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

#include "tools/virtual-printer/Bytes.h"

namespace vprinter {

namespace {

constexpr size_t kLoggedBytes = 32;
// A job log is written out once this much has gathered (a log line is some 60 to 200
// bytes): writing it costs the kernel far less in big pieces than in small ones.
constexpr size_t kLogChunk = size_t{256} * 1024;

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
    folder_ = folder;
    return {};
}

OutputFolder::~OutputFolder() {
    for (auto &[stream, log] : logs_) {
        WriteOut(log);
    }
}

std::FILE *OutputFolder::FileNamed(const std::string &name, std::string &error) {
    auto found = files_.find(name);
    if (found != files_.end()) {
        return found->second.get();
    }
    const std::string path = folder_ + "/" + name;
    std::FILE *file = std::fopen(path.c_str(), "ab");
    if (file == nullptr) {
        error = Failure("cannot open", path);
        return nullptr;
    }
    files_.emplace(name, File(file));
    return file;
}

OutputFolder::JobLog *OutputFolder::JobLogOf(const std::string &stream, std::string &error) {
    auto found = logs_.find(stream);
    if (found != logs_.end()) {
        return &found->second;
    }
    std::string path = folder_ + "/" + stream + ".log";
    std::FILE *file = std::fopen(path.c_str(), "ab");
    if (file == nullptr) {
        error = Failure("cannot open", path);
        return nullptr;
    }
    // Gathered here, so the stream itself needs no buffer of its own.
    std::setvbuf(file, nullptr, _IONBF, 0);
    JobLog log{File(file), std::move(path), {}};
    log.buffered.reserve(kLogChunk + kLogChunk / 4);
    return &logs_.emplace(stream, std::move(log)).first->second;
}

std::string OutputFolder::WriteOut(JobLog &log) {
    std::string error;
    if (!log.buffered.empty() && std::fwrite(log.buffered.data(), 1, log.buffered.size(),
                                             log.file.get()) != log.buffered.size()) {
        error = Failure("cannot write", log.path);
    }
    log.buffered.clear();
    return error;
}

std::string OutputFolder::AppendRaw(const std::string &stream, std::span<const uint8_t> bytes) {
    std::string error;
    if (!enabled() || bytes.empty()) {
        return error;
    }
    std::FILE *file = FileNamed(stream + ".bin", error);
    if (file != nullptr && (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
                            std::fflush(file) != 0)) {
        error = Failure("cannot write", folder_ + "/" + stream + ".bin");
    }
    return error;
}

std::string OutputFolder::FormatLogLine(const LogEntry &entry) {
    std::string line;
    AppendLogLine(line, entry);
    return line;
}

void OutputFolder::AppendLogLine(std::string &text, const LogEntry &entry) {
    // The offset in at least eight decimal digits, zeros first.
    constexpr size_t kOffsetDigits = 8;
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, entry.offset).ptr;
    const size_t length = static_cast<size_t>(end - digits);
    if (length < kOffsetDigits) {
        text.append(kOffsetDigits - length, '0');
    }
    text.append(digits, length);
    text += "  ";
    AppendHexBytes(text, entry.bytes, kLoggedBytes);
    text += "  ";
    text += entry.meaning;
}

std::string OutputFolder::AppendLog(const std::string &stream, const LogEntry &entry) {
    std::string error;
    if (!enabled()) {
        return error;
    }
    JobLog *log = JobLogOf(stream, error);
    if (log == nullptr) {
        return error;
    }
    AppendLogLine(log->buffered, entry);
    log->buffered += '\n';
    return log->buffered.size() >= kLogChunk ? WriteOut(*log) : error;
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
    if (file != nullptr && (std::fwrite(line.data(), 1, line.size(), file) != line.size() ||
                            std::fputc('\n', file) == EOF || (flush && std::fflush(file) != 0))) {
        error = Failure("cannot write", folder_ + "/" + name);
    }
    return error;
}

std::string OutputFolder::Flush() {
    std::string error;
    for (auto &[stream, log] : logs_) {
        std::string failure = WriteOut(log);
        if (error.empty()) {
            error = std::move(failure);
        }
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
    if (std::fclose(file) != 0 || !written) {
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
