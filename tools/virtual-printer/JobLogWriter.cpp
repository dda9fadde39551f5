#include "tools/virtual-printer/JobLogWriter.h"

#include <algorithm>
#include <cerrno>
#include <charconv>

#include <cstring>
#include <utility>

#include "tools/virtual-printer/Bytes.h"
#include "tools/virtual-printer/FreeHeap.h"

namespace vprinter {

namespace {

// Lines handed to the writing thread at a time, and the batches that may wait for it:
// a few small batches ride out the moments the file system keeps the writer waiting,
// and hold little memory.
constexpr size_t kBatchLines = 8192;
constexpr size_t kWaitingBatches = 3;
// A batch is handed over sooner when its texts (or captured bytes) come to this much.
constexpr size_t kBatchBytes = size_t{1} << 20;
// A log is written out once this much has gathered (a line is some 60 to 200 bytes):
// writing costs the kernel far less in big pieces than in small ones.
constexpr size_t kLogChunk = size_t{128} * 1024;

std::string Failure(const std::string &what, const std::string &path) {
    return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

JobLogWriter::~JobLogWriter() {
    std::unique_lock lock(mutex_);
    if (thread_.joinable()) {
        HandOver(lock);
        stop_ = true;
        changed_.notify_all();
        lock.unlock();
        thread_.join();
        lock.lock();
    }
    WriteLines(filling_);
    for (auto &[path, log] : logs_) {
        WriteOut(log);
    }
}

namespace {

// The offset's digits (at least eight), two blanks, the bytes, two blanks, the meaning,
// and the line end.
size_t LogLineRoom(size_t shown, std::string_view meaning) {
    return 20 + 2 + ShownHexBytesRoom(shown) + 2 + meaning.size() + 1;
}

char *WriteLogLine(char *out, uint64_t offset, std::span<const uint8_t> shown, size_t size,
                   std::string_view meaning) {
    // The offset in at least eight decimal digits, zeros first.
    constexpr ptrdiff_t kOffsetDigits = 8;
    char digits[20];
    const char *digitsEnd = std::to_chars(digits, digits + sizeof digits, offset).ptr;
    const ptrdiff_t length = digitsEnd - digits;
    if (length < kOffsetDigits) {
        out = std::fill_n(out, kOffsetDigits - length, '0');
    }
    out = std::copy(static_cast<const char *>(digits), digitsEnd, out);
    out = std::fill_n(out, 2, ' ');
    out = WriteShownHexBytes(out, shown, size);
    out = std::fill_n(out, 2, ' ');
    return std::copy(meaning.begin(), meaning.end(), out);
}

}  // namespace

void JobLogWriter::AppendLogLine(std::string &text, uint64_t offset, std::span<const uint8_t> shown,
                                 size_t size, std::string_view meaning) {
    const size_t start = text.size();
    text.resize(start + LogLineRoom(shown.size(), meaning));
    const char *end = WriteLogLine(text.data() + start, offset, shown, size, meaning);
    text.resize(static_cast<size_t>(end - text.data()));
}

JobLogWriter::Log *JobLogWriter::Open(const std::string &path, std::string &error) {
    auto found = logs_.find(path);
    if (found != logs_.end()) {
        return &found->second;
    }
    std::FILE *file = std::fopen(path.c_str(), "ab");
    if (file == nullptr) {
        error = Failure("cannot open", path);
        return nullptr;
    }
    // Gathered here, so the stream itself needs no buffer of its own.
    std::setvbuf(file, nullptr, _IONBF, 0);
    Log log{decltype(Log::file)(file), path, {}, 0};
    log.buffered.resize(kLogChunk + kLogChunk / 4);
    return &logs_.emplace(path, std::move(log)).first->second;
}

JobLogWriter::Line &JobLogWriter::AddLine(Log &log, std::string_view meaning) {
    Line &line = filling_.lines.emplace_back();
    line.log = &log;
    if (std::find(filling_.logs.begin(), filling_.logs.end(), &log) == filling_.logs.end()) {
        filling_.logs.push_back(&log);
    }
    line.meaningStart = filling_.meanings.size();
    line.meaningLength = meaning.size();
    filling_.meanings += meaning;
    return line;
}

std::string JobLogWriter::Append(Log &log, const LogEntry &entry) {
    Line &line = AddLine(log, entry.meaning);
    line.offset = entry.offset;
    line.size = entry.bytes.size();
    std::copy_n(entry.bytes.begin(), std::min(entry.bytes.size(), kShownBytes), line.shown.begin());
    return HandOverWhenFull();
}

std::string JobLogWriter::AppendRaw(Log &log, std::span<const uint8_t> bytes) {
    AddLine(log, AsText(bytes)).raw = true;
    return HandOverWhenFull();
}

std::string JobLogWriter::HandOverWhenFull() {
    if (filling_.lines.size() < kBatchLines && filling_.meanings.size() < kBatchBytes) {
        return {};
    }
    std::unique_lock lock(mutex_);
    if (!thread_.joinable()) {
        thread_ = std::thread([this] { Run(); });
    }
    HandOver(lock);
    return TakeFailure();
}

uint64_t JobLogWriter::WriteOutSoon() {
    std::unique_lock lock(mutex_);
    if (!thread_.joinable()) {
        thread_ = std::thread([this] { Run(); });
    }
    filling_.writeOutRequest = ++requested_;
    HandOver(lock);
    return requested_;
}

uint64_t JobLogWriter::WrittenOut() {
    const std::lock_guard lock(mutex_);
    return writtenOut_;
}

void JobLogWriter::HandOver(std::unique_lock<std::mutex> &lock) {
    if (filling_.empty()) {
        return;
    }
    changed_.wait(lock, [this] { return handed_.size() < kWaitingBatches; });
    handed_.push_back(std::move(filling_));
    filling_ = Batch{};
    if (!spare_.empty()) {
        filling_ = std::move(spare_.back());
        spare_.pop_back();
    }
    changed_.notify_all();
}

std::string JobLogWriter::Flush() {
    std::unique_lock lock(mutex_);
    if (thread_.joinable()) {
        HandOver(lock);
        changed_.wait(lock, [this] { return handed_.empty() && !writing_; });
    }
    // What was never handed over is written here.
    std::string failure = WriteLines(filling_);
    filling_.logs.clear();
    filling_.writeOutRequest = 0;
    writtenOut_ = requested_;
    if (failure_.empty()) {
        failure_ = std::move(failure);
    }
    for (auto &[path, log] : logs_) {
        failure = WriteOut(log);
        if (failure_.empty()) {
            failure_ = std::move(failure);
        }
    }
    return TakeFailure();
}

void JobLogWriter::Run() {
    Batch batch;
    // The logs with lines written since they were last written out.
    std::vector<Log *> unwritten;
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_ || !handed_.empty(); });
        if (handed_.empty()) {
            return;
        }
        batch = std::move(handed_.front());
        handed_.pop_front();
        writing_ = true;
        changed_.notify_all();
        lock.unlock();
        std::string failure = WriteLines(batch);
        for (Log *log : batch.logs) {
            if (std::find(unwritten.begin(), unwritten.end(), log) == unwritten.end()) {
                unwritten.push_back(log);
            }
        }
        const uint64_t request = std::exchange(batch.writeOutRequest, 0);
        batch.logs.clear();
        if (request != 0) {
            for (Log *log : unwritten) {
                std::string error = WriteOut(*log);
                if (failure.empty()) {
                    failure = std::move(error);
                }
            }
            unwritten.clear();
            lock.lock();
            writtenOut_ = request;
            lock.unlock();
            // Still counted as writing, so that a Flush returns only after the notice.
            if (writtenOutNotice_) {
                writtenOutNotice_();
            }
        }
        lock.lock();
        if (request != 0 && handed_.empty()) {
            // Caught up with at a quiet moment: what a burst of lines took goes back to
            // the system, so that the printer stays as small however long it runs.
            spare_.clear();
            batch = Batch{};
            lock.unlock();
            GiveBackFreeHeap();
            lock.lock();
        } else {
            // Emptied, it keeps its storage for a batch to come.
            spare_.push_back(std::move(batch));
            batch = Batch{};
        }
        writing_ = false;
        if (failure_.empty()) {
            failure_ = std::move(failure);
        }
        changed_.notify_all();
    }
}

std::string JobLogWriter::WriteLines(Batch &batch) {
    std::string failure;
    const std::string_view meanings = batch.meanings;
    for (const Line &line : batch.lines) {
        Log &log = *line.log;
        if (line.raw) {
            const std::string_view bytes = meanings.substr(line.meaningStart, line.meaningLength);
            if (log.buffered.size() < log.used + bytes.size()) {
                log.buffered.resize(log.used + bytes.size());
            }
            std::copy(bytes.begin(), bytes.end(), log.buffered.data() + log.used);
            log.used += bytes.size();
        } else {
            WriteLine(log, line, meanings);
        }
        if (log.used >= kLogChunk) {
            std::string error = WriteOut(log);
            if (failure.empty()) {
                failure = std::move(error);
            }
        }
    }
    batch.lines.clear();
    batch.meanings.clear();
    return failure;
}

void JobLogWriter::WriteLine(Log &log, const Line &line, std::string_view meanings) {
    const auto shown = std::span<const uint8_t>(line.shown).first(std::min(line.size, kShownBytes));
    const std::string_view meaning = meanings.substr(line.meaningStart, line.meaningLength);
    const size_t room = log.used + LogLineRoom(shown.size(), meaning);
    if (log.buffered.size() < room) {
        log.buffered.resize(room);
    }
    char *end =
        WriteLogLine(log.buffered.data() + log.used, line.offset, shown, line.size, meaning);
    *end++ = '\n';
    log.used = static_cast<size_t>(end - log.buffered.data());
}

std::string JobLogWriter::WriteOut(Log &log) {
    std::string error;
    if (log.used > 0 && std::fwrite(log.buffered.data(), 1, log.used, log.file.get()) != log.used) {
        error = Failure("cannot write", log.path);
    }
    log.used = 0;
    return error;
}

std::string JobLogWriter::TakeFailure() {
    return std::exchange(failure_, {});
}

}  // namespace vprinter
