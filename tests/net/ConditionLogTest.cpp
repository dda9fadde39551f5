// The log of condition changes under the monitor's lamps.
#include "net/core/ConditionLog.h"

#include "tests/support/LocalTime.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::u16string>;

std::time_t At140211() {
    return TodayAt(14, 2, 11);
}

TEST(ConditionLogTest, WritesEveryConditionThatComesAndGoesWithItsTime) {
    ConditionLog log;
    // One base time for the whole test, so that t + 5 is exactly 14:02:16.
    const std::time_t t = At140211();
    EXPECT_EQ(log.Changes(ReplyPaint(0x14000000), PaintReason::Reply, t),
              (Lines{u"14:02:11 Online on"}));
    EXPECT_EQ(log.Changes(ReplyPaint(0x14000C00), PaintReason::Reply, t),
              (Lines{u"14:02:11 Sem Papel on"}));
    // The same reply again changes nothing and logs nothing.
    EXPECT_EQ(log.Changes(ReplyPaint(0x14000C00), PaintReason::Reply, t), Lines{});
    // Several changes in one reply come out in lamp order, whether they go on or off.
    EXPECT_EQ(log.Changes(ReplyPaint(0x3C400000), PaintReason::Reply, t + 5),
              (Lines{u"14:02:16 Recuperação Automática on", u"14:02:16 Tampa Aberta on",
                     u"14:02:16 Sem Papel off", u"14:02:16 Online off"}));
}

TEST(ConditionLogTest, TheDrawerLampIsOnWhileRed) {
    ConditionLog log;
    const std::time_t t = At140211();
    // This value lacks the bit 0x04000000 that 0x14000000 has. For the drawer the missing bit
    // means on, so setting it logs "off".
    EXPECT_EQ(log.Changes(ReplyPaint(0x10000000), PaintReason::Reply, t),
              (Lines{u"14:02:11 Gaveta Aberta on", u"14:02:11 Online on"}));
    EXPECT_EQ(log.Changes(ReplyPaint(0x14000000), PaintReason::Reply, t),
              (Lines{u"14:02:11 Gaveta Aberta off"}));
}

// Black lamps tell nothing: paper still out after the printer came back is no change.
TEST(ConditionLogTest, ALostConnectionTakesOnlyOnlineAway) {
    ConditionLog log;
    const std::time_t t = At140211();
    log.Changes(ReplyPaint(0x14000C00), PaintReason::Reply, t);
    // Sem Papel is not logged as off; the log remembers it as still on, which is why the reply
    // after reconnecting brings back Online alone.
    EXPECT_EQ(log.Changes(LostConnectionPaint(), PaintReason::Lost, t),
              (Lines{u"14:02:11 Online off"}));
    // Green lamps on connecting are no reply yet, so Online is logged only with the first one.
    EXPECT_EQ(log.Changes(AllLamps(LampPicture::Green), PaintReason::Connected, t), Lines{});
    EXPECT_EQ(log.Changes(ReplyPaint(0x14000C00), PaintReason::Reply, t),
              (Lines{u"14:02:11 Online on"}));
    EXPECT_EQ(log.Changes(AllLamps(LampPicture::Black), PaintReason::Stopped, t), Lines{});
}

}  // namespace
