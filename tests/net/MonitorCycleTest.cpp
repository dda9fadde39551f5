// The monitor's cycles over a scripted socket: which lamps each reply lights, how a
// connection is lost and made again, and how monitoring ends.
#include "net/core/MonitorCycle.h"

#include "link/StatusText.h"
#include "net/core/MonitorLamps.h"
#include "tests/net/MonitorFakes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

using Event = RecordingView::Event;
using enum PaintReason;

const std::u16string kConnected = u"Network monitoring connection is successful, are monitoring!";
const std::u16string kQuit = u"Network monitoring has quit!";

// Wraps the bytes in an optional, so that a scripted read can also be kNothing, which stands for
// no data.
std::optional<std::vector<uint8_t>> Bytes(const std::string &hex) {
    return HexBytes(hex);
}
const std::optional<std::vector<uint8_t>> kNothing;

class MonitorCycleTest : public ::testing::Test {
  protected:
    // The language and the status text are globals that another test may have changed, so both are
    // set anew. The flag must be set before Run, as clearing it is how these tests end the
    // monitoring.
    MonitorCycleTest() {
        IsChinese = false;
        SetStatusText(u"");
        flag_.Set();
    }

    // Runs the monitor on the test's own thread. It comes back once the flag has been cleared,
    // either by the clock or by a connection callback, so a script needs one of these to finish.
    void Run() { MonitorCycle(flag_, connection_, clock_, view_, status_).Run(); }

    RunFlag flag_;
    ScriptedConnection connection_;
    // Holds references to the two members above it, which must therefore be declared first.
    RecordingClock clock_{flag_, connection_};
    RecordingView view_;
    std::atomic<uint32_t> status_{0};
};

// One scripted run and the paintings it must produce. Empty connects or sends mean that these
// steps succeed.
struct ScriptCase {
    const char *name;
    std::deque<bool> connects;
    std::deque<bool> sends;
    std::deque<std::optional<std::vector<uint8_t>>> reads;
    std::vector<Event> events;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const ScriptCase &c, std::ostream *os) {
    *os << c.name;
}

class MonitorScripts : public MonitorCycleTest, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(MonitorScripts, PaintTheLampsStepByStep) {
    connection_.connects = GetParam().connects;
    connection_.sends = GetParam().sends;
    connection_.reads = GetParam().reads;
    Run();
    EXPECT_EQ(view_.events, GetParam().events);
    // The shared status word must be back at zero after monitoring has ended, whatever the last
    // reply was.
    EXPECT_EQ(status_, 0u);
}

// Lamps 0 recoverable, 1 unrecoverable, 2 busy, 3 near end, 4 drawer, 5 feed, 6 cutter,
// 7 cover, 8 paper out, 9 online.
const Event kConnecting{Connecting, ".........G"};
// The texts show all ten lamps after a painting, not just the ones it touched. A first Connecting
// paints the online lamp alone and leaves nine dots, while kReconnecting keeps the black left by
// the loss before it.
const Event kConnectedAll{Connected, "GGGGGGGGGG"};
const Event kStopped{Stopped, "KKKKKKKKKK"};
const Event kLost{Lost, "KKKKKKKKKR"};
const Event kReconnecting{Connecting, "KKKKKKKKKG"};

// The first reply byte is the top byte of the status word. 08 sets the offline bit, which turns
// online red, and leaves the drawer bit 04 clear, which turns the drawer red; 0C sets both, so the
// drawer stays green. In 40 20 08 00 the 40 lights feed, the 20 unrecoverable and the 08 paper
// out, and the drawer is red because 04 is clear. Error lamps stay red over a following zero word
// until the connection is lost.
INSTANTIATE_TEST_SUITE_P(
    Replies, MonitorScripts,
    ::testing::Values(
        ScriptCase{"OfflineBitLightsOnlineAndDrawerRed",
                   {},
                   {},
                   {Bytes("08 00 00 00")},
                   {kConnecting, kConnectedAll, {Reply, "GGGGRGGGGR"}, kStopped}},
        ScriptCase{"OfflineWithTheDrawerBitLeavesTheDrawerGreen",
                   {},
                   {},
                   {Bytes("0C 00 00 00")},
                   {kConnecting, kConnectedAll, {Reply, "GGGGGGGGGR"}, kStopped}},
        ScriptCase{"PaperOut",
                   {},
                   {},
                   {Bytes("00 00 04 00")},
                   {kConnecting, kConnectedAll, {Reply, "GGGGRGGGRG"}, kStopped}},
        ScriptCase{
            "AZeroWordKeepsTheStoredErrors",
            {},
            {},
            {Bytes("00 60 00 00"), Bytes("00 00 00 00")},
            {kConnecting, kConnectedAll, {Reply, "RRGGRGGGGG"}, {Reply, "RRGGRGGGGG"}, kStopped}},
        ScriptCase{"ATopBitLightsNothingButTheDrawer",
                   {},
                   {},
                   {Bytes("00 00 00 80")},
                   {kConnecting, kConnectedAll, {Reply, "GGGGRGGGGG"}, kStopped}},
        ScriptCase{"AShortReplyCountsItsMissingBytesAsZero",
                   {},
                   {},
                   {Bytes("0C 40")},
                   {kConnecting, kConnectedAll, {Reply, "RGGGGGGGGR"}, kStopped}},
        ScriptCase{"ALongReplyGivesItsFirstFourBytes",
                   {},
                   {},
                   {Bytes("40 20 08 00 FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF")},
                   {kConnecting, kConnectedAll, {Reply, "GRGGRRGGRG"}, kStopped}},
        ScriptCase{"FiveEmptyReadsLoseTheConnection",
                   {},
                   {},
                   {kNothing, kNothing, kNothing, kNothing, kNothing, Bytes("14 00 00 00")},
                   {kConnecting,
                    kConnectedAll,
                    kLost,
                    kReconnecting,
                    kConnectedAll,
                    {Reply, "GGGGGGGGGG"},
                    kStopped}},
        ScriptCase{
            "EmptyReadsCountOnlyInARow",
            {},
            {},
            {kNothing, kNothing, kNothing, kNothing, Bytes("14 00 00 00"), kNothing, kNothing,
             kNothing, kNothing, Bytes("14 00 0C 00")},
            {kConnecting, kConnectedAll, {Reply, "GGGGGGGGGG"}, {Reply, "GGGGGGGGRG"}, kStopped}},
        // The status word is forgotten with the connection.
        ScriptCase{"ASendFailureLosesTheConnection",
                   {},
                   {true, false},
                   {Bytes("00 60 00 00"), Bytes("00 00 00 00")},
                   {kConnecting,
                    kConnectedAll,
                    {Reply, "RRGGRGGGGG"},
                    kLost,
                    kReconnecting,
                    kConnectedAll,
                    {Reply, "GGGGRGGGGG"},
                    kStopped}},
        ScriptCase{"AFailedConnectionPaintsEverythingBlackAndTriesAgain",
                   {false},
                   {},
                   {Bytes("14 00 00 00")},
                   {kConnecting,
                    {ConnectFailed, "KKKKKKKKKK"},
                    kReconnecting,
                    kConnectedAll,
                    {Reply, "GGGGGGGGGG"},
                    kStopped}}),
    [](const auto &info) { return std::string(info.param.name); });

// A connection that was lost after four empty reads starts counting again from zero.
TEST_F(MonitorCycleTest, ANewConnectionCountsItsOwnEmptyReads) {
    // The fifth send fails, so the first connection ends after four empty reads without reaching
    // the limit of five.
    connection_.sends = {true, true, true, true, false};
    // Four empty reads belong to each connection. If the count were carried over, the first empty
    // read after reconnecting would be the fifth and a second Lost would appear.
    connection_.reads = {kNothing, kNothing, kNothing,
                         kNothing, kNothing, kNothing,
                         kNothing, kNothing, Bytes("14 00 00 00")};
    Run();
    EXPECT_EQ(view_.events, (std::vector<Event>{kConnecting,
                                                kConnectedAll,
                                                kLost,
                                                kReconnecting,
                                                kConnectedAll,
                                                {Reply, "GGGGGGGGGG"},
                                                kStopped}));
}

TEST_F(MonitorCycleTest, EveryCycleRequestsTheStatusAndWaitsBeforeAndAfterTheReply) {
    connection_.reads = {Bytes("14 00 00 00"), kNothing, Bytes("14 00 00 00")};
    Run();
    const std::vector<uint8_t> request = {0x1B, 0x76, 0x00};
    EXPECT_EQ(connection_.sent, (std::vector<std::vector<uint8_t>>(3, request)));
    // Two waits per cycle: 100 ms after the request, then 100 ms after a reply or 200 ms after an
    // empty read. The third read uses up the script, so the sixth wait clears the flag.
    EXPECT_EQ(clock_.waits, (std::vector<int>{100, 100, 100, 200, 100, 100}));
}

TEST_F(MonitorCycleTest, StopDuringTheWaitForTheReplyEndsWithoutReading) {
    // The second reply would paint all lamps green, so reading it after the stop would show up in
    // the events.
    connection_.reads = {Bytes("00 00 04 00"), Bytes("14 00 00 00")};
    clock_.stopAtWait = 3;  // the wait after the second request
    Run();
    EXPECT_EQ(view_.events,
              (std::vector<Event>{kConnecting, kConnectedAll, {Reply, "GGGGRGGGRG"}, kStopped}));
    EXPECT_EQ(connection_.sent.size(), 2u);
    EXPECT_EQ(connection_.reads.size(), 1u);  // the second reply was never taken
    // At least one close is required; the exact number is left open.
    EXPECT_GE(connection_.closes, 1);
    EXPECT_EQ(view_.statuses, (std::vector<std::u16string>{kConnected, kQuit}));
    EXPECT_EQ(StatusText(), kQuit);
    EXPECT_EQ(status_, 0u);
}

TEST_F(MonitorCycleTest, StopDuringAConnectionAttemptEndsAtOnce) {
    // The flag is cleared while the attempt is still running. Its failure must then be neither
    // painted nor followed by a wait, so the events go straight from Connecting to Stopped.
    connection_.onConnect = [this] { flag_.Clear(); };
    connection_.connects = {false};
    Run();
    EXPECT_EQ(view_.events, (std::vector<Event>{kConnecting, kStopped}));
    EXPECT_TRUE(clock_.waits.empty());
    EXPECT_EQ(view_.statuses, (std::vector<std::u16string>{kQuit}));
}

TEST_F(MonitorCycleTest, MessagesAreInChineseWhenChosen) {
    // The global stays set after this test; the fixture's constructor resets it for the next one.
    IsChinese = true;
    connection_.reads = {Bytes("14 00 00 00")};
    Run();
    EXPECT_EQ(view_.statuses,
              (std::vector<std::u16string>{u"网络监控: 连接成功,正在监控！", u"网络监控已退出"}));
    EXPECT_EQ(StatusText(), u"网络监控已退出");
}

}  // namespace
