/*
 * Keeps the printer's status and the lamps up to date until the run flag is cleared. Run connects,
 * pausing after a failure, and hands a working connection to Monitor, which polls it until it is
 * lost or the flag clears. Either way control returns to Run, which connects again or cleans up.
 * The status word is shared through status_, and is zeroed whenever the connection is given up.
 */
#include "net/core/MonitorCycle.h"

#include "link/StatusText.h"
#include "net/core/MonitorTexts.h"

#include <array>

MonitorCycle::MonitorCycle(const RunFlag &flag, MonitorConnection &connection, MonitorClock &clock,
                           MonitorView &view, std::atomic<uint32_t> &status)
    : flag_(flag), connection_(connection), clock_(clock), view_(view), status_(status) {}

void MonitorCycle::Run() {
    while (flag_.IsSet()) {
        view_.Paint(OneLamp(kOnlineLamp, LampPicture::Green), PaintReason::Connecting);
        if (!connection_.Connect()) {
            // A stop during Connect is not a failed connection, so it skips that painting and the
            // pause.
            if (!flag_.IsSet()) {
                break;
            }
            view_.Paint(AllLamps(LampPicture::Black), PaintReason::ConnectFailed);
            clock_.Wait(kRetryPause);
            continue;
        }
        const std::u16string connected = Pick(kMonitorConnectedChinese, kMonitorConnectedEnglish);
        SetStatusText(connected);
        view_.Paint(AllLamps(LampPicture::Green), PaintReason::Connected);
        view_.ShowStatus(connected);
        Monitor();
    }
    // Reached also with nothing open, after a failed Connect or after Lose, so Close must bear
    // being called then.
    status_ = 0;
    view_.Paint(AllLamps(LampPicture::Black), PaintReason::Stopped);
    connection_.Close();
    const std::u16string quit = Pick(kMonitorQuitChinese, kMonitorQuitEnglish);
    SetStatusText(quit);
    view_.ShowStatus(quit);
}

void MonitorCycle::Monitor() {
    // Five empty reads in a row on this connection end it; a count left from the last
    // one would end a new connection early.
    emptyReads_ = 0;
    while (flag_.IsSet()) {
        if (!connection_.Send(kStatusRequest)) {
            Lose();
            return;
        }
        clock_.Wait(kReplyWait);
        // The flag may have cleared during the wait; Run then does the closing and the last
        // painting.
        if (!flag_.IsSet()) {
            return;
        }
        std::array<uint8_t, kStatusReplyLimit> reply{};
        const size_t arrived = connection_.TakeArrived(reply);
        if (arrived == 0) {
            // Only consecutive empty reads add up, because a reply sets the count back to zero.
            if (++emptyReads_ >= kEmptyReadsToGiveUp) {
                Lose();
                return;
            }
            clock_.Wait(kAfterEmptyRead);
            continue;
        }
        // A zero word keeps the last status.
        const uint32_t word = StatusWord(std::span(reply).first(arrived));
        if (word != 0) {
            status_ = word;
        }
        emptyReads_ = 0;
        // Painted from status_, not from word, so a reply with a zero word shows the kept status
        // again.
        view_.Paint(ReplyPaint(status_), PaintReason::Reply);
        clock_.Wait(kAfterReply);
    }
}

// Monitor must return right after this, since the connection is closed; Run then reconnects
// without the retry pause.
void MonitorCycle::Lose() {
    connection_.Close();
    status_ = 0;
    view_.Paint(LostConnectionPaint(), PaintReason::Lost);
}
