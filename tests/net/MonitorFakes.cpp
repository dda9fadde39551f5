/*
 * Replays a script of connection results, sends and reads to the monitor and records what it does
 * in return. The clock links the parts: it looks at how much of the script is left and clears the
 * run flag, which ends the monitoring.
 */
#include "tests/net/MonitorFakes.h"

#include <algorithm>
#include <ostream>

std::vector<uint8_t> HexBytes(const std::string &text) {
    std::vector<uint8_t> bytes;
    std::string digits;
    for (char c : text) {
        if (c != ' ') {
            digits += c;
        }
    }
    // Blanks are already gone, so "0C40" and "0C 40" give the same bytes. A single digit left at
    // the end is dropped.
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

bool ScriptedConnection::Connect() {
    connectAttempts++;
    if (onConnect) {
        onConnect();
    }
    if (connects.empty()) {
        return true;
    }
    const bool outcome = connects.front();
    connects.pop_front();
    return outcome;
}

bool ScriptedConnection::Send(std::span<const uint8_t> bytes) {
    sent.emplace_back(bytes.begin(), bytes.end());
    if (sends.empty()) {
        return true;
    }
    const bool outcome = sends.front();
    sends.pop_front();
    return outcome;
}

size_t ScriptedConnection::TakeArrived(std::span<uint8_t> buffer) {
    if (reads.empty()) {
        return 0;
    }
    const std::optional<std::vector<uint8_t>> read = reads.front();
    reads.pop_front();
    if (!read) {
        return 0;
    }
    // The read has left the script already, so bytes beyond the buffer are lost and not kept for
    // the next call.
    const size_t count = std::min(buffer.size(), read->size());
    std::copy_n(read->begin(), count, buffer.begin());
    return count;
}

void RecordingClock::Wait(std::chrono::milliseconds duration) {
    waits.push_back(static_cast<int>(duration.count()));
    const int number = static_cast<int>(waits.size());
    // With stopAtWait set, the state of the script does not matter.
    if (stopAtWait > 0 ? number == stopAtWait : connection_.Exhausted()) {
        flag_.Clear();
    }
}

void RecordingView::Paint(const LampPaint &paint, PaintReason reason) {
    for (size_t lamp = 0; lamp < paint.size(); ++lamp) {
        // A lamp without a picture keeps its letter from earlier paintings.
        if (paint[lamp]) {
            lamps_[lamp] = *paint[lamp] == LampPicture::Red     ? 'R'
                           : *paint[lamp] == LampPicture::Green ? 'G'
                                                                : 'K';
        }
    }
    events.push_back({reason, lamps_});
}

void PrintTo(const RecordingView::Event &event, std::ostream *os) {
    // Indexed by the enumerator's value, so the order must follow PaintReason.
    static const char *const names[] = {"Connecting", "ConnectFailed", "Connected",
                                        "Reply",      "Lost",          "Stopped"};
    *os << names[static_cast<int>(event.reason)] << " " << event.lamps;
}
