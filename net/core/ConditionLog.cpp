#include "net/core/ConditionLog.h"

#include "net/core/MonitorTexts.h"

std::vector<std::u16string> ConditionLog::Changes(const LampPaint &paint, PaintReason reason,
                                                  std::time_t now) {
    std::vector<std::u16string> lines;
    if (reason != PaintReason::Reply && reason != PaintReason::Lost) {
        return lines;
    }
    for (size_t lamp = 0; lamp < kLampCount; ++lamp) {
        if (paint[lamp] != LampPicture::Red && paint[lamp] != LampPicture::Green) {
            continue;
        }
        const LampPicture onPicture = lamp == kOnlineLamp ? LampPicture::Green : LampPicture::Red;
        const bool on = paint[lamp] == onPicture;
        if (on != on_[lamp]) {
            on_[lamp] = on;
            lines.push_back(LogTime(now) + u" " + kLampLabels[lamp] + (on ? u" on" : u" off"));
        }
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
