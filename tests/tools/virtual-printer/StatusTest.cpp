// Status replies per condition, as the network status monitor and other POS software
// read them.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "tests/tools/virtual-printer/VprinterTestSupport.h"
#include "tools/virtual-printer/Status.h"

namespace vprinter::test {
namespace {

// One row of the table: the condition to set on a fresh printer and the answers expected for it.
// An empty set leaves the printer in its default state, which is how the Ready row works.
struct ConditionCase {
    const char *name;
    std::function<void(StatusConditions &)> set;
    std::vector<uint8_t> statusBytes;  // answer to 1B 76 00
    std::set<int> redLamps;            // of the network status monitor
    std::vector<uint8_t> realTime;     // DLE EOT 1, 2, 3, 4, then GS r 1, GS r 2
};

// GoogleTest finds this overload through the namespace of its argument. Without it a failing case
// would be printed as a dump of the struct's raw bytes.
void PrintTo(const ConditionCase &c, std::ostream *os) {
    *os << c.name;
}

// The monitor's lamp table: which lamps a status reply turns red.
std::set<int> RedLamps(const std::vector<uint8_t> &s) {
    std::set<int> red;
    // Only 0x0C counts here. The near-end reply has 03 in this byte, which misses the mask and so
    // lights nothing.
    if ((s[2] & 0x0C) != 0)
        red.insert(8);
    if ((s[1] & 0x40) != 0)
        red.insert(0);
    if ((s[1] & 0x20) != 0)
        red.insert(1);
    if ((s[0] & 0x40) != 0)
        red.insert(5);
    if ((s[0] & 0x20) != 0)
        red.insert(7);
    // The one test with inverted sense: the lamp is red when the bit is clear. The idle byte 14
    // has 0x04 set, and an open drawer turns it into 10, which gives lamp 4.
    if ((s[0] & 0x04) == 0)
        red.insert(4);
    if ((s[0] & 0x08) != 0)
        red.insert(9);
    return red;
}

class ConditionTest : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(ConditionTest, AnswersEveryStatusRequestWithItsBits) {
    const ConditionCase &c = GetParam();
    PrinterState state;
    // Calling an empty std::function throws, and the Ready row passes nullptr.
    if (c.set) {
        c.set(state.status);
    }
    // All seven requests go through in one stream, so the answers must also come in request order:
    // four bytes for 1B 76 00, then one byte for each of the six real-time requests, 4 + 6 = 10.
    const Decoded decoded =
        Decode(state, Hex("1B 76 00 10 04 01 10 04 02 10 04 03 10 04 04 1D 72 01 1D 72 02"));
    // The size has to be asserted, because the iterators below would run past the end of a shorter
    // reply.
    ASSERT_EQ(decoded.reply.size(), 10u);
    const std::vector<uint8_t> status(decoded.reply.begin(), decoded.reply.begin() + 4);
    EXPECT_EQ(status, c.statusBytes);
    EXPECT_EQ(RedLamps(status), c.redLamps);
    EXPECT_EQ(std::vector<uint8_t>(decoded.reply.begin() + 4, decoded.reply.end()), c.realTime);
}

// Bits of simultaneous conditions add up. In the last row the idle 14 gains 20 for the cover and
// 08 for offline, giving 3C, while DLE EOT 2 merges 16 and 32 into 36. A cutter error sets 08 in
// the second byte, which no lamp looks at, so its red set is empty. The row name becomes the test
// name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Conditions, ConditionTest,
    ::testing::Values(
        ConditionCase{"Ready", nullptr, Hex("14 00 00 00"), {}, Hex("16 12 12 12 00 01")},
        ConditionCase{"PaperOut",
                      [](StatusConditions &s) { s.paperOut = true; },
                      Hex("14 00 0C 00"),
                      {8},
                      Hex("16 32 12 72 0C 01")},
        // The monitor has no bit for near end: its lamp stays green.
        ConditionCase{"PaperNearEnd",
                      [](StatusConditions &s) { s.paperNearEnd = true; },
                      Hex("14 00 03 00"),
                      {},
                      Hex("16 12 12 1E 03 01")},
        ConditionCase{"CoverOpen",
                      [](StatusConditions &s) { s.coverOpen = true; },
                      Hex("34 00 00 00"),
                      {7},
                      Hex("16 16 12 12 00 01")},
        ConditionCase{"DrawerOpen",
                      [](StatusConditions &s) { s.drawerOpen = true; },
                      Hex("10 00 00 00"),
                      {4},
                      Hex("12 12 12 12 00 00")},
        ConditionCase{"Offline",
                      [](StatusConditions &s) { s.offline = true; },
                      Hex("1C 00 00 00"),
                      {9},
                      Hex("1E 12 12 12 00 01")},
        ConditionCase{"FeedButton",
                      [](StatusConditions &s) { s.feedButton = true; },
                      Hex("54 00 00 00"),
                      {5},
                      Hex("56 1A 12 12 00 01")},
        ConditionCase{"RecoverableError",
                      [](StatusConditions &s) { s.recoverableError = true; },
                      Hex("14 40 00 00"),
                      {0},
                      Hex("16 52 52 12 00 01")},
        ConditionCase{"UnrecoverableError",
                      [](StatusConditions &s) { s.unrecoverableError = true; },
                      Hex("14 20 00 00"),
                      {1},
                      Hex("16 52 32 12 00 01")},
        ConditionCase{"CutterError",
                      [](StatusConditions &s) { s.cutterError = true; },
                      Hex("14 08 00 00"),
                      {},
                      Hex("16 52 1A 12 00 01")},
        ConditionCase{"CoverOpenWhileOfflineWithoutPaper",
                      [](StatusConditions &s) { s.coverOpen = s.offline = s.paperOut = true; },
                      Hex("3C 00 0C 00"),
                      {7, 8, 9},
                      Hex("1E 36 12 72 0C 01")}),
    [](const auto &info) { return std::string(info.param.name); });

// Every reply carries a set bit, so the monitor, which ignores an all-zero word, sees a
// condition clear again.
TEST(StatusTest, TheStatusWordIsNeverZero) {
    // The open drawer is the hard case, being the condition in the table that clears a bit of the
    // status word instead of setting one: 14 becomes 10, so the word still has 0x10.
    StatusConditions s;
    s.drawerOpen = true;
    const auto bytes = StatusBytes(s);
    EXPECT_NE(bytes[0] | bytes[1] | bytes[2] | bytes[3], 0);
}

// The override answers the status request only; the real-time status keeps following
// the conditions.
TEST(StatusTest, StatusBytesOverrideAnswersTheStatusRequest) {
    PrinterState state;
    state.status.paperOut = true;
    // The override is sent exactly as given, whatever its length: five bytes here and a single one
    // below. The 72 that follows is the paper-out answer to DLE EOT 4, untouched by the override.
    state.statusBytesOverride = Hex("00 00 00 80 01");
    EXPECT_EQ(Decode(state, Hex("1B 76 00 10 04 04")).reply, Hex("00 00 00 80 01 72"));
    state.statusBytesOverride = Hex("0C");
    EXPECT_EQ(Decode(state, Hex("1B 76 00")).reply, Hex("0C"));
}

TEST(StatusTest, UnknownRequestsAreNotAnswered) {
    PrinterState state;
    // Both requests ask for the first number past the answered range. They must still be consumed
    // as whole three-byte commands, or their last bytes would show up as further entries in the
    // meanings.
    const Decoded decoded = Decode(state, Hex("10 04 05 1D 72 03"));
    EXPECT_TRUE(decoded.reply.empty());
    EXPECT_EQ(decoded.meanings,
              (std::vector<std::string>{"DLE EOT 5: unknown status kind, not answered",
                                        "GS r 3: unknown status kind, not answered"}));
}

}  // namespace
}  // namespace vprinter::test
