// The network link against a loopback printer that refuses, never accepts, or goes off
// line in the middle of a block.
#include "link/Link.h"
#include "link/StatusText.h"
#include "tests/support/ConnectAttempts.h"
#include "tests/support/FreshLink.h"
#include "tests/support/LoopbackPrinter.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::u16string kLongFailureEnglish =
    u"Network connection failed! If to confirm the current printer IP is correct, the cable "
    u"interface connected, and restart the printer after the connection fails, you can try to "
    u"increase timeout";
const std::u16string kLongFailureChinese =
    u"NET:连接失败!,如果确认当前打印机IP正确、网线接口等连接完好,"
    u"且重启打印机后仍然连接失败，可尝试加大超时!";

// Repeats 0, 7, 14 and so on, and adds 1 for every further 4096 bytes: byte 0 is 0, while byte
// 4096 is (28672 + 1) & 0xFF = 1. A lost or swapped piece of 4096 bytes therefore changes the
// content and not only the length.
std::string Pattern(size_t size) {
    std::string block(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        block[i] = static_cast<char>((i * 7 + i / 4096) & 0xFF);
    }
    return block;
}

bool Send(const std::string &block) {
    return SendToPrinter(reinterpret_cast<const uint8_t *>(block.data()),
                         static_cast<int32_t>(block.size()));
}

class NetworkLinkTest : public ::testing::Test {
  protected:
    // Sets panelPrinterIp and not printerIp, since the opening copies the former into the latter.
    // Call it before opening, as it connects nothing itself.
    void useNet(const LoopbackPrinter &printer) {
        Link().portKind = PortKind::NET;
        Link().panelPrinterIp = printer.ip();
        Link().printerPort = printer.port();
    }
    FreshLink link_;
};

TEST_F(NetworkLinkTest, RefusedConnectionIsThreeFailedAttemptsThenTheLongText) {
    LoopbackPrinter printer("127.10.2.1", 9100, LoopbackPrinter::Mode::Refuse);
    useNet(printer);
    // Has to exist before Send in order to record the attempts made during it.
    ConnectAttempts attempts;
    EXPECT_FALSE(Send("never"));
    EXPECT_EQ(StatusText(), kLongFailureEnglish);
    using Seen = std::vector<std::pair<int, int>>;
    // Each pair is the attempt's number, counted from 1, and its result. A refusal gives -4,
    // whereas a printer that never accepts gives -3 in the tests below.
    EXPECT_EQ(attempts.seen(), (Seen{{1, -4}, {2, -4}, {3, -4}}));
    EXPECT_EQ(Link().printerSocket, kInvalidHandle);
    EXPECT_EQ(Link().totalSent, 0);
}

TEST_F(NetworkLinkTest, RefusedConnectionInChinese) {
    LoopbackPrinter printer("127.10.2.2", 9100, LoopbackPrinter::Mode::Refuse);
    useNet(printer);
    IsChinese = true;
    EXPECT_FALSE(OpenPrinterPort());
    EXPECT_EQ(StatusText(), kLongFailureChinese);
}

TEST_F(NetworkLinkTest, NeverAcceptingPrinterTimesOutThreeTimesWithTheDefaultTimeOut) {
    LoopbackPrinter printer("127.10.2.3", 9100, LoopbackPrinter::Mode::NeverAccept);
    useNet(printer);
    ConnectAttempts attempts;
    int socket = kInvalidHandle;
    // After the third time-out the call returns the same code as its attempts and leaves the
    // socket invalid, so the caller has nothing to close.
    EXPECT_EQ(ConnectWithTimeout(socket, printer.ip(), printer.port(), Link().connectTimeout), -3);
    EXPECT_EQ(socket, kInvalidHandle);
    using Seen = std::vector<std::pair<int, int>>;
    EXPECT_EQ(attempts.seen(), (Seen{{1, -3}, {2, -3}, {3, -3}}));
}

// The stop descriptor ends the attempts: one raised before the call ends the first wait,
// one raised after the first failed attempt ends the pause before the second.
TEST_F(NetworkLinkTest, ConnectWithTimeoutStopsWhenItsStopDescriptorIsRaised) {
    LoopbackPrinter printer("127.113.3.1", 9100, LoopbackPrinter::Mode::NeverAccept);
    // An eventfd is a counter that is readable while it is above zero. It stays raised until it is
    // read, so a stop given before the call is not lost.
    const int stop = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ASSERT_GE(stop, 0);
    const uint64_t one = 1;
    using Seen = std::vector<std::pair<int, int>>;
    {
        // The inner block ends this recorder before the second half of the test installs an
        // observer of its own.
        ConnectAttempts attempts;
        ASSERT_EQ(write(stop, &one, sizeof one), 8);
        int socket = kInvalidHandle;
        // The time-out is long on purpose: a call that ignored the descriptor would hold the test
        // up noticeably. No attempt is recorded, because the stop comes before the first one has a
        // result.
        EXPECT_EQ(ConnectWithTimeout(socket, printer.ip(), printer.port(), Timeout{30, 0}, stop),
                  kConnectStopped);
        EXPECT_EQ(socket, kInvalidHandle);
        EXPECT_EQ(attempts.seen(), Seen{});
    }
    uint64_t count = 0;
    // Reading sets the counter back to zero. Without this the second call would stop during its
    // first wait and never reach the pause between attempts.
    ASSERT_EQ(read(stop, &count, sizeof count), 8);
    Seen seen;
    // Raises the stop from within the report of attempt 1. That attempt has then already failed
    // with -3, so what gets interrupted is the pause after it, and attempt 2 must not appear in
    // seen.
    SetConnectAttemptObserver([&](int attempt, int result) {
        seen.emplace_back(attempt, result);
        ASSERT_EQ(write(stop, &one, sizeof one), 8);
    });
    int socket = kInvalidHandle;
    EXPECT_EQ(ConnectWithTimeout(socket, printer.ip(), printer.port(), Timeout{0, 200000}, stop),
              kConnectStopped);
    // The observer refers to local variables of this test, so it has to be removed before they go
    // out of scope.
    SetConnectAttemptObserver({});
    EXPECT_EQ(socket, kInvalidHandle);
    EXPECT_EQ(seen, (Seen{{1, -3}}));
    close(stop);
}

TEST_F(NetworkLinkTest, ConnectWithTimeoutConnectsAndLeavesTheSocketOpen) {
    LoopbackPrinter printer("127.10.2.4", 4000);
    int socket = kInvalidHandle;
    ASSERT_EQ(ConnectWithTimeout(socket, printer.ip(), printer.port(), Timeout{1, 0}), 1);
    ASSERT_NE(socket, kInvalidHandle);
    EXPECT_EQ(SocketSend(socket, reinterpret_cast<const uint8_t *>("ping"), 4), 4);
    // Closing also resets the caller's variable to kInvalidHandle. A second close therefore finds
    // nothing to close and returns -1 instead of closing a number that may by then belong to
    // something else.
    EXPECT_EQ(CloseLinkSocket(socket), 0);
    EXPECT_EQ(socket, kInvalidHandle);
    EXPECT_EQ(CloseLinkSocket(socket), -1);
    ASSERT_TRUE(printer.waitForBytes(4));
    EXPECT_EQ(printer.bytes(), "ping");
}

TEST_F(NetworkLinkTest, SecondOpeningClosesTheFirstConnection) {
    LoopbackPrinter printer("127.10.2.5");
    useNet(printer);
    ASSERT_TRUE(OpenPrinterPort());
    EXPECT_EQ(StatusText(), u"Network connection successfully!");
    ASSERT_TRUE(OpenPrinterPort());
    ASSERT_TRUE(printer.waitForConnections(2));
    // Connection 0 must end through the second opening alone, while connection 1 is still up.
    // CloseAllPorts then ends connection 1, which shows that it was the one the link held.
    EXPECT_TRUE(printer.waitForEnded(0));
    EXPECT_FALSE(printer.connectionEnded(1));
    CloseAllPorts();
    EXPECT_TRUE(printer.waitForEnded(1));
}

TEST_F(NetworkLinkTest, OpeningTakesTheAddressOfThePrinterIpField) {
    LoopbackPrinter printer("127.10.2.6");
    useNet(printer);
    // The highest byte is the first part of the address: 7F is 127, 0A is 10, 02 is 2 and FE is
    // 254. The opening must replace this stale value with the one from panelPrinterIp.
    Link().printerIp = 0x7F0A02FE;  // 127.10.2.254: nobody there
    ASSERT_TRUE(OpenPrinterPort());
    EXPECT_EQ(Link().printerIp, printer.ip());
}

// The block goes a second time on a new connection, but the status says first that the
// send failed, and that the printer may have its start twice: it must not read as a
// plain success.
struct ResendCase {
    const char *name;
    const char *address;
    bool chinese;
    std::u16string expected;
};

void PrintTo(const ResendCase &c, std::ostream *out) {
    *out << c.name;
}

class NetworkResend : public NetworkLinkTest, public ::testing::WithParamInterface<ResendCase> {};

TEST_P(NetworkResend, SendErrorWithThePrinterBackOnLineSendsTheBlockTwiceAndSaysItFailed) {
    LoopbackPrinter printer(GetParam().address);
    useNet(printer);
    IsChinese = GetParam().chinese;
    // Larger than both socket buffers together, so that the reset meets the sender.
    const std::string block = Pattern(32 << 20);
    // Arranged before Send: the first connection is cut after 65536 bytes, while most of the
    // 33554432 bytes are still to go.
    printer.closeNextAfter(64 << 10);
    EXPECT_FALSE(Send(block));
    EXPECT_EQ(StatusText(), GetParam().expected);
    // Counts both connections: 65536 bytes of the broken one plus 33554432 of the repeated block
    // make 33619968.
    ASSERT_TRUE(printer.waitForBytes((64 << 10) + block.size()));
    ASSERT_EQ(printer.connectionCount(), 2u);
    EXPECT_EQ(printer.connection(0), block.substr(0, 64 << 10));
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both 32 MiB strings on a
    // mismatch.
    EXPECT_TRUE(printer.connection(1) == block) << "second delivery incomplete";
    // Although the second delivery is complete, the send counts as failed and adds nothing to the
    // total.
    EXPECT_EQ(Link().totalSent, 0);
    EXPECT_NE(Link().printerSocket, kInvalidHandle);  // the new connection stays for next time
}

INSTANTIATE_TEST_SUITE_P(
    Languages, NetworkResend,
    ::testing::Values(
        ResendCase{"English", "127.10.2.7", false,
                   u"Network send data failed. Network connection successfully! The block was "
                   u"sent once more; the printer may have received its start twice."},
        ResendCase{"Chinese", "127.114.1.1", true,
                   u"NET:发送数据失败。网口:连接成功! "
                   u"数据已重新发送一次,打印机可能收到了两次开头部分。"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(NetworkLinkTest, SendErrorWithThePrinterSwitchedOffEndsWithTheLongText) {
    LoopbackPrinter printer("127.10.2.10");
    useNet(printer);
    const std::string block = Pattern(32 << 20);
    // After the cut nobody listens any more, so reconnecting fails and the block is not sent
    // again: the printer sees a single connection.
    printer.closeNextAfter(64 << 10, LoopbackPrinter::AfterCut::SwitchOff);
    ConnectAttempts attempts;
    EXPECT_FALSE(Send(block));
    EXPECT_EQ(StatusText(), u"Network send data failed. " + kLongFailureEnglish);
    EXPECT_EQ(attempts.seen().size(), 3u);
    EXPECT_EQ(Link().printerSocket, kInvalidHandle);
    EXPECT_EQ(printer.connectionCount(), 1u);
    EXPECT_EQ(Link().totalSent, 0);
}

TEST_F(NetworkLinkTest, BlockOf64MiBArrivesWhole) {
    LoopbackPrinter printer("127.10.2.8");
    useNet(printer);
    const std::string block = Pattern(64 << 20);
    ASSERT_TRUE(Send(block));
    EXPECT_EQ(StatusText(),
              u"Network send data successfully current sended:67108864 bytes,total "
              u"sended:67108864 bytes ");
    // Closing first lets the printer read up to the end of the connection, so the size and content
    // checks see all that was sent and also catch surplus bytes.
    CloseAllPorts();
    ASSERT_TRUE(printer.waitForEnded(0));
    EXPECT_EQ(printer.connection(0).size(), block.size());
    EXPECT_TRUE(printer.connection(0) == block) << "the block arrived changed";
}

TEST_F(NetworkLinkTest, TotalWrapsAsA32BitCounter) {
    LoopbackPrinter printer("127.10.2.9");
    useNet(printer);
    // The largest int32_t is 2147483647. Adding 2 gives 2147483649, which wraps by 4294967296 to
    // -2147483647.
    Link().totalSent = 0x7FFFFFFF;
    ASSERT_TRUE(Send("ab"));
    EXPECT_EQ(Link().totalSent, -0x7FFFFFFF);
}

}  // namespace
