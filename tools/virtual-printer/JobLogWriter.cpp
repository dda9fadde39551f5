/*
 * Formats batches of log lines on several threads and appends them to their files from a single
 * one, in the order they were handed over. HandOver numbers the batch being filled and queues it
 * in waiting_; a Format thread turns its lines into text and files it in toWrite_ under that
 * number; Write takes the numbers in turn. mutex_ guards the queues and counters and is released
 * while text is formatted or written. The first write failure is kept in failure_ until
 * HandOverFull or Flush returns it.
 */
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

// The batches that may wait beyond those being formatted: a few small batches ride out
// the moments the file system keeps the writer waiting, and hold little memory.
constexpr size_t kWaitingBatches = 3;

// Reads errno, so it has to be called straight after the call that failed.
std::string Failure(const std::string &what, const std::string &path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// A line's head: the offset's digits (at least eight), two blanks, the bytes, two blanks.
constexpr size_t LogLineHeadRoom(size_t shown) {
    return 20 + 2 + ShownHexBytesRoom(shown) + 2;
}

}  // namespace

JobLogWriter::~JobLogWriter() {
    std::unique_lock lock(mutex_);
    if (writer_.joinable()) {
        // The last lines are queued before stop_ is set: the formatters leave only once waiting_
        // is empty, and the writer once nothing is in flight, so all of it still gets written.
        HandOver(lock);
        stop_ = true;
        handedOver_.notify_all();
        formatted_.notify_all();
        // The threads need the mutex to finish, so joining them with it held would hang.
        lock.unlock();
        for (std::thread &formatter : formatters_) {
            formatter.join();
        }
        writer_.join();
        lock.lock();
    }
    // Without threads the lines collected so far are still here, and are written on this thread.
    FormatLines(filling_);
    WritePieces(filling_);
}

// Makes room for the longest head first, writes through a plain pointer, then cuts the text to
// what was used. Offset 1234 has four digits, so four zeros go before it: 00001234.
void JobLogWriter::AppendLogLineHead(std::string &text, uint64_t offset,
                                     std::span<const uint8_t> shown, size_t size) {
    // The offset in at least eight decimal digits, zeros first.
    constexpr ptrdiff_t kOffsetDigits = 8;
    const size_t start = text.size();
    text.resize(start + LogLineHeadRoom(shown.size()));
    // The largest 64-bit offset has 20 digits; to_chars adds no closing zero.
    char digits[20];
    const char *digitsEnd = std::to_chars(digits, digits + sizeof digits, offset).ptr;
    const ptrdiff_t length = digitsEnd - digits;
    char *out = text.data() + start;
    if (length < kOffsetDigits) {
        out = std::fill_n(out, kOffsetDigits - length, '0');
    }
    out = std::copy(static_cast<const char *>(digits), digitsEnd, out);
    out = std::fill_n(out, 2, ' ');
    out = WriteShownHexBytes(out, shown, size);
    out = std::fill_n(out, 2, ' ');
    text.resize(static_cast<size_t>(out - text.data()));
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
    // Written a batch's lines at a time, so the stream itself needs no buffer of its own.
    std::setvbuf(file, nullptr, _IONBF, 0);
    return &logs_.emplace(path, Log{decltype(Log::file)(file), path}).first->second;
}

// An upper bound for what FormatLines makes of one line, its line end included. A text run of 10
// bytes counts 5 + 40 + 2 = 47 for its meaning, besides the head and the line end.
size_t JobLogWriter::LineRoom(size_t length, Kind kind) {
    if (kind == Kind::Raw) {
        return length;
    }
    return LogLineHeadRoom(kShownBytes) + (kind == Kind::Text ? TextMeaningRoom(length) : length) +
           1;
}

std::string JobLogWriter::HandOverFull() {
    std::unique_lock lock(mutex_);
    StartThreads();
    HandOver(lock);
    // The lock has been held since the batch was queued, so a failure returned here comes from
    // earlier batches.
    return TakeFailure();
}

uint64_t JobLogWriter::WriteOutSoon() {
    std::unique_lock lock(mutex_);
    StartThreads();
    // Numbered before HandOver, which moves the batch away; the writer publishes the number in
    // writtenOut_ once the batch is written.
    filling_.writeOutRequest = ++requested_;
    HandOver(lock);
    return requested_;
}

uint64_t JobLogWriter::WrittenOut() {
    const std::lock_guard lock(mutex_);
    return writtenOut_;
}

// Called with the mutex held. A joinable writer_ marks the threads as started, and a formatter
// count of zero still gives one.
void JobLogWriter::StartThreads() {
    if (writer_.joinable()) {
        return;
    }
    for (size_t i = 0; i < std::max<size_t>(formatterCount_, 1); ++i) {
        formatters_.emplace_back([this] { Format(); });
    }
    writer_ = std::thread([this] { Write(); });
}

// Needs the threads running, since only the writer lowers inFlight_. With two formatters up to 5
// batches are in flight, and the caller with a sixth waits here until one is written.
void JobLogWriter::HandOver(std::unique_lock<std::mutex> &lock) {
    if (filling_.empty()) {
        return;
    }
    written_.wait(lock, [this] { return inFlight_ < formatters_.size() + kWaitingBatches; });
    // Reserved once from the sum of the lines' room, so that formatting need not move the text as
    // it grows.
    filling_.text.reserve(filling_.textRoom);
    filling_.number = ++handedOverCount_;
    ++inFlight_;
    waiting_.push_back(std::move(filling_));
    filling_ = Batch{};
    if (!spare_.empty()) {
        filling_ = std::move(spare_.back());
        spare_.pop_back();
    } else {
        filling_.lines.reserve(kBatchLines);
    }
    handedOver_.notify_one();
}

std::string JobLogWriter::Flush() {
    std::unique_lock lock(mutex_);
    if (writer_.joinable()) {
        HandOver(lock);
        // With nothing in flight the writer has no batch left to put in the files, so the lines
        // written below come after all earlier ones.
        written_.wait(lock, [this] { return inFlight_ == 0; });
    }
    // What was never handed over is written here.
    FormatLines(filling_);
    std::string failure = WritePieces(filling_);
    filling_.writeOutRequest = 0;
    writtenOut_ = requested_;
    // A failure of the writer thread is the older one and is kept.
    if (failure_.empty()) {
        failure_ = std::move(failure);
    }
    return TakeFailure();
}

void JobLogWriter::Format() {
    std::unique_lock lock(mutex_);
    for (;;) {
        handedOver_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
        if (waiting_.empty()) {
            return;
        }
        Batch batch = std::move(waiting_.front());
        waiting_.pop_front();
        lock.unlock();
        FormatLines(batch);
        lock.lock();
        // Copied out first, as the batch is moved away before the number is compared.
        const uint64_t number = batch.number;
        toWrite_.emplace(number, std::move(batch));
        // Only the batch whose turn it is wakes the writer. If 5 is ready before 4, it waits in
        // toWrite_; the writer finds it by itself when it looks again after 4.
        if (number == nextToWrite_) {
            formatted_.notify_one();
        }
    }
}

void JobLogWriter::Write() {
    std::unique_lock lock(mutex_);
    for (;;) {
        const auto turnCame = [this] {
            return !toWrite_.empty() && toWrite_.begin()->first == nextToWrite_;
        };
        formatted_.wait(lock, [&] { return turnCame() || (stop_ && inFlight_ == 0); });
        // Woken without a batch to write means stopping with nothing in flight.
        if (!turnCame()) {
            return;
        }
        Batch batch = std::move(toWrite_.begin()->second);
        toWrite_.erase(toWrite_.begin());
        lock.unlock();
        std::string failure = WritePieces(batch);
        // Cleared in the batch, which may be reused and must not carry an old request along.
        const uint64_t request = std::exchange(batch.writeOutRequest, 0);
        if (request != 0) {
            lock.lock();
            writtenOut_ = request;
            lock.unlock();
            // Still in flight, so that a Flush returns only after the notice.
            if (writtenOutNotice_) {
                // Called without the mutex, so the notice can itself call WrittenOut.
                writtenOutNotice_();
            }
        }
        lock.lock();
        ++nextToWrite_;
        --inFlight_;
        if (request != 0 && inFlight_ == 0) {
            // Caught up with at a quiet moment: what a burst of lines took goes back to
            // the system, so that the printer stays as small however long it runs.
            spare_.clear();
            batch = Batch{};
            // Trimming the heap may take a while, and the other threads can go on meanwhile.
            lock.unlock();
            GiveBackFreeHeap();
            lock.lock();
        } else {
            // Emptied, it keeps its storage for a batch to come.
            spare_.push_back(std::move(batch));
        }
        if (failure_.empty()) {
            failure_ = std::move(failure);
        }
        // Wakes all, because a HandOver waiting for room and a Flush waiting for zero share this
        // condition.
        written_.notify_all();
    }
}

// Works on the batch alone, so it needs no lock as long as one thread holds the batch. Clearing
// the lines at the end keeps their storage and lets a second call add nothing.
void JobLogWriter::FormatLines(Batch &batch) {
    const std::string_view meanings = batch.meanings;
    std::string &text = batch.text;
    for (const Line &line : batch.lines) {
        const size_t start = text.size();
        const std::string_view meaning = meanings.substr(line.meaningStart, line.meaningLength);
        if (line.kind == Kind::Raw) {
            text += meaning;
        } else {
            const auto shown =
                std::span<const uint8_t>(line.shown).first(std::min(line.size, kShownBytes));
            AppendLogLineHead(text, line.offset, shown, line.size);
            if (line.kind == Kind::Text) {
                AppendTextMeaning(text, line.textHost, meaning);
            } else {
                text += meaning;
            }
            text += '\n';
        }
        // Neighbouring lines of one log become one piece and so one write: lines for logs A, A, B,
        // A give three pieces.
        if (!batch.pieces.empty() && batch.pieces.back().log == line.log) {
            batch.pieces.back().length += text.size() - start;
        } else {
            batch.pieces.push_back(Piece{line.log, start, text.size() - start});
        }
    }
    batch.lines.clear();
    batch.meanings.clear();
    batch.textRoom = 0;
}

// Goes on after a failed piece, so one bad file does not hold up the others, and returns the first
// failure only.
std::string JobLogWriter::WritePieces(Batch &batch) {
    std::string failure;
    for (const Piece &piece : batch.pieces) {
        if (std::fwrite(batch.text.data() + piece.start, 1, piece.length, piece.log->file.get()) !=
                piece.length &&
            failure.empty()) {
            failure = Failure("cannot write", piece.log->path);
        }
    }
    batch.pieces.clear();
    batch.text.clear();
    return failure;
}

std::string JobLogWriter::TakeFailure() {
    return std::exchange(failure_, {});
}

}  // namespace vprinter
