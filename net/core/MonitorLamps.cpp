#include "net/core/MonitorLamps.h"

namespace {

struct LampBits {
    uint32_t mask;  // the bits as the word holds them, s0 in the top byte
    size_t lamp;
    LampPicture picture;
};

// In the order they are applied.
constexpr std::array<LampBits, 7> kMapping = {{
    {0x00000C00, kPaperOutLamp, LampPicture::Red},  // s2 bit 2 or 3: paper out
    {0x00400000, 0, LampPicture::Red},              // s1 bit 6: recoverable error
    {0x00200000, 1, LampPicture::Red},              // s1 bit 5: unrecoverable error
    {0x40000000, 5, LampPicture::Red},              // s0 bit 6: paper feed button
    {0x20000000, 7, LampPicture::Red},              // s0 bit 5: cover open
    {0x04000000, kDrawerLamp, LampPicture::Green},  // s0 bit 2: drawer closed
    {0x08000000, kOnlineLamp, LampPicture::Red},    // s0 bit 3: off line
}};

}  // namespace

uint32_t StatusWord(std::span<const uint8_t> reply) {
    uint32_t word = 0;
    for (size_t i = 0; i < 4; ++i) {
        word = (word << 8) | (i < reply.size() ? reply[i] : 0u);
    }
    return word;
}

LampPaint StatusMapping(uint32_t status) {
    LampPaint paint;
    for (const LampBits &bits : kMapping) {
        if ((status & bits.mask) != 0) {
            paint[bits.lamp] = bits.picture;
        }
    }
    return paint;
}

LampPaint ReplyPaint(uint32_t status) {
    LampPaint paint = AllLamps(LampPicture::Green);
    paint[kDrawerLamp] = LampPicture::Red;
    const LampPaint mapped = StatusMapping(status);
    for (size_t lamp = 0; lamp < kLampCount; ++lamp) {
        if (mapped[lamp]) {
            paint[lamp] = mapped[lamp];
        }
    }
    return paint;
}

LampPaint AllLamps(LampPicture picture) {
    LampPaint paint;
    paint.fill(picture);
    return paint;
}

LampPaint OneLamp(size_t lamp, LampPicture picture) {
    LampPaint paint;
    paint.at(lamp) = picture;
    return paint;
}

LampPaint LostConnectionPaint() {
    LampPaint paint = AllLamps(LampPicture::Black);
    paint[kOnlineLamp] = LampPicture::Red;
    return paint;
}
