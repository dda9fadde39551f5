/*
 * Shows the progress of a running send as one terminal line, drawn by a thread of its own. The
 * sender works with the bar's SendControl while Draw polls that control, has ProgressBarLine
 * format the state and overwrites the line in place. The destructor sets ending_ under the mutex,
 * wakes the thread and joins it, and Draw erases what it has drawn before it returns. The bar must
 * therefore outlive the send that uses its control.
 */
#include "cli/ProgressBar.h"

#include "link/Conversions.h"
#include "link/SendProgressText.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
constexpr int kAssumedColumns = 80;
constexpr int kWidestBar = 40;
constexpr int kNarrowestBar = 10;
// "[" bar "] " then the percentage, right-aligned in four cells, and a blank.
constexpr int kCellsAroundBar = 3 + 4 + 1;
// Erases from the cursor to the end of the line.
constexpr char kEraseRest[] = "\x1b[K";

// Cells a character takes on a terminal: two for the wide characters of East Asian
// scripts and the full-width forms.
int Cells(char16_t c) {
    constexpr std::pair<char16_t, char16_t> kWide[] = {
        {0x1100, 0x115F}, {0x2E80, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
        {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}};
    for (const auto &[first, last] : kWide) {
        if (c >= first && c <= last) {
            return 2;
        }
    }
    return 1;
}

int Cells(const std::u16string &text) {
    int cells = 0;
    for (const char16_t c : text) {
        cells += Cells(c);
    }
    return cells;
}

// The text cut to at most cells cells.
std::u16string Fit(const std::u16string &text, int cells) {
    size_t end = 0;
    // Stops before a character that would pass the limit, so a wide one with a single cell left is
    // dropped whole.
    for (int used = 0; end < text.size() && used + Cells(text[end]) <= cells; ++end) {
        used += Cells(text[end]);
    }
    return text.substr(0, end);
}

int Columns(int fd) {
    winsize size{};
    return ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : kAssumedColumns;
}

}  // namespace

std::string ProgressBarLine(const SendProgress &progress, int columns) {
    const int room = std::max(columns - 1, 0);
    const std::u16string text = SendProgressText(&progress);
    // A total of zero or less also ends here, which keeps the divisions below from dividing by
    // zero.
    if (progress.stage != SendProgress::Stage::Sending || progress.total <= 0) {
        return ToUtf8(Fit(text, room));
    }
    // Clamping keeps the percentage within 0 to 100. That bounds its text at the four characters
    // of "100%", so the unsigned subtraction that pads it cannot wrap.
    const int64_t sent = std::clamp<int64_t>(progress.sent, 0, progress.total);
    std::u16string percent = FromUtf8(std::to_string(sent * 100 / progress.total)) + u"%";
    percent.insert(0, 4 - percent.size(), u' ');
    // With 80 columns and a text of 24 cells, 79 - 8 - 24 leaves 47, which is capped at 40.
    const int barCells = std::min(room - kCellsAroundBar - Cells(text), kWidestBar);
    if (barCells < kNarrowestBar) {
        return ToUtf8(Fit(percent + u" " + text, room));
    }
    // Rounds down: 8000 of 20000 bytes on 40 cells gives 16 filled and 24 open.
    const int done = int(sent * barCells / progress.total);
    return "[" + std::string(size_t(done), '#') + std::string(size_t(barCells - done), '-') + "] " +
           ToUtf8(percent + u" " + text);
}

SendProgressBar::SendProgressBar(int fd) : fd_(fd) {
    if (isatty(fd_) == 1) {
        drawer_ = std::thread(&SendProgressBar::Draw, this);
    }
}

SendProgressBar::~SendProgressBar() {
    if (drawer_.joinable()) {
        {
            // Setting the flag under the lock keeps the wake-up from falling between the drawer's
            // test and its wait.
            std::lock_guard lock(mutex_);
            ending_ = true;
        }
        ended_.notify_all();
        drawer_.join();
    }
}

void SendProgressBar::Draw() {
    // Whether the sends ended within the wait.
    const auto endedWithin = [this](std::chrono::milliseconds wait) {
        std::unique_lock lock(mutex_);
        return ended_.wait_for(lock, wait, [this] { return ending_; });
    };
    if (endedWithin(std::chrono::milliseconds(kSendProgressShownAfterMilliseconds))) {
        return;
    }
    std::string shown;
    do {
        if (const std::optional<SendProgress> progress = control_.Progress()) {
            const std::string line = ProgressBarLine(*progress, Columns(fd_));
            if (line != shown) {
                // The erase sequence removes the tail of a longer line drawn before.
                Write("\r" + line + kEraseRest);
                shown = line;
            }
        }
    } while (!endedWithin(kRedrawEvery));
    if (!shown.empty()) {
        Write(std::string("\r") + kEraseRest);
    }
}

void SendProgressBar::Write(const std::string &text) const {
    size_t written = 0;
    // A write may take just part of the text, so the loop goes on from what was taken.
    while (written < text.size()) {
        const ssize_t wrote = write(fd_, text.data() + written, text.size() - written);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return;  // a terminal that takes nothing more only loses the bar
        }
        written += size_t(wrote);
    }
}
