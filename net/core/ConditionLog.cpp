/*
 * Turns lamp paintings into time-stamped lines. Changes takes the differences from Changed, which
 * compares each lamp with the state remembered in on_, and formats them with ConditionLine.
 * Comparing also updates on_, so a painting passed to one of the two yields nothing new from the
 * other.
 */
#include "net/core/ConditionLog.h"

#include "net/core/MonitorTexts.h"

std::optional<bool> ConditionOn(size_t lamp, std::optional<LampPicture> picture) {
    // An empty optional equals neither picture, so an unpainted lamp leaves here together with a
    // black one.
    if (picture != LampPicture::Red && picture != LampPicture::Green) {
        return std::nullopt;
    }
    const LampPicture onPicture = lamp == kOnlineLamp ? LampPicture::Green : LampPicture::Red;
    return picture == onPicture;
}

std::u16string ConditionLine(const ConditionChange &change, std::time_t time) {
    return LogTime(time) + u" " + kLampLabels[change.lamp] + (change.on ? u" on" : u" off");
}

std::vector<ConditionChange> ConditionLog::Changed(const LampPaint &paint, PaintReason reason) {
    std::vector<ConditionChange> changes;
    if (reason != PaintReason::Reply && reason != PaintReason::Lost) {
        return changes;
    }
    for (size_t lamp = 0; lamp < kLampCount; ++lamp) {
        const std::optional<bool> on = ConditionOn(lamp, paint[lamp]);
        // A lamp that tells nothing leaves on_ alone: red, black, red on lamp 0 gives one "on",
        // not two.
        if (on && *on != on_[lamp]) {
            on_[lamp] = *on;
            changes.push_back({lamp, *on});
        }
    }
    return changes;
}

std::vector<std::u16string> ConditionLog::Changes(const LampPaint &paint, PaintReason reason,
                                                  std::time_t now) {
    std::vector<std::u16string> lines;
    for (const ConditionChange &change : Changed(paint, reason)) {
        lines.push_back(ConditionLine(change, now));
    }
    return lines;
}

std::u16string LogTime(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    char text[16] = "";
    const size_t length = std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return std::u16string(text, text + length);
}
