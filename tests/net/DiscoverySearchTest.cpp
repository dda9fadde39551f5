/*
 * Runs a search on its own thread against a test printer on loopback addresses and checks what it
 * sends, reports and ignores. The callbacks of the search write into Reports under a mutex, while
 * the test thread waits there for a condition and then compares copies of the lists. Reports is
 * declared before the search in every test that has one, so it outlives the callbacks that point
 * to it. The tests use different 127.112.x addresses, which keeps their sockets apart.
 */
#include "net/core/DiscoverySearch.h"

#include "tests/config/HexBytes.h"
#include "tests/net/support/DatagramPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

using nettest::Address;
using nettest::DatagramPeer;
using nettest::LoopbackEndpoints;

// What a search reported, gathered across its thread.
class Reports {
  public:
    // The callbacks capture this, so the Reports object must stay in place until the search that
    // holds them is gone.
    SearchEvents events() {
        SearchEvents events;
        events.found = [this](const DiscoveredPrinter &printer, uint32_t sender) {
            Add([&] { found_.emplace_back(MacText(printer.mac), sender); });
        };
        events.findNotSent = [this](int error) { Add([&] { findErrors_.push_back(error); }); };
        events.receiveFailed = [this](int error, bool ended) {
            Add([&] { receiveErrors_.emplace_back(error, ended); });
        };
        return events;
    }

    // The condition is evaluated with mutex_ held, so it has to read the count methods; found()
    // and its like would lock the same mutex again and hang. The 20 seconds are an upper bound for
    // a failing run, as a notification ends the wait early.
    bool WaitFor(const std::function<bool()> &condition) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), condition);
    }

    std::vector<std::pair<std::string, uint32_t>> found() {
        std::lock_guard lock(mutex_);
        return found_;
    }
    std::vector<int> findErrors() {
        std::lock_guard lock(mutex_);
        return findErrors_;
    }
    std::vector<std::pair<int, bool>> receiveErrors() {
        std::lock_guard lock(mutex_);
        return receiveErrors_;
    }
    // For the conditions of WaitFor, which hold the lock.
    size_t foundCount() const { return found_.size(); }
    size_t findErrorCount() const { return findErrors_.size(); }
    size_t receiveErrorCount() const { return receiveErrors_.size(); }

  private:
    // The change is made under the lock and before the notification, so a woken WaitFor sees it.
    void Add(const std::function<void()> &change) {
        std::lock_guard lock(mutex_);
        change();
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<std::string, uint32_t>> found_;
    std::vector<int> findErrors_;
    std::vector<std::pair<int, bool>> receiveErrors_;
};

// The 23 bytes that follow the tag; with the 11 characters of QV0001FOUND they make an answer of
// 34 bytes. The first six are the MAC address the test expects back.
const std::string kFoundBody =
    "00 1A 2B 3C 4D 5E 00 00 7F 70 02 02 FF 00 00 00 7F 70 02 01 8C 23 00";

TEST(DiscoverySearchTest, SendsFindThreeTimesAndReportsEveryFound) {
    DatagramPeer printer("127.112.2.2");
    ASSERT_TRUE(printer.bound());
    Reports reports;
    const DiscoveryEndpoints endpoints = LoopbackEndpoints("127.112.2.1", {Address("127.112.2.2")});
    const int socket = OpenDiscoverySocket(endpoints);
    ASSERT_GE(socket, 0) << std::strerror(errno);
    DiscoverySearch search(socket, endpoints, reports.events());

    EXPECT_EQ(HexOf(printer.Receive()), HexOf(Bytes("QV0001FIND")));
    // Socket addresses are in network order while Address() gives host order, hence the conversion
    // before comparing.
    EXPECT_EQ(ntohl(printer.lastSender().sin_addr.s_addr), Address("127.112.2.1"));
    EXPECT_EQ(ntohs(printer.lastSender().sin_port), kDiscoveryPort);
    printer.Answer(Hex("\"QV0001FOUND\" " + kFoundBody));
    printer.Answer(Hex("\"QV0001FOUND\" " + kFoundBody + " 00"));  // 35 bytes
    printer.Answer(Hex("\"QV0001FOUN\" " + kFoundBody));           // 33 bytes
    printer.Answer(Hex("\"QV0001FIND\" " + kFoundBody + " 00"));   // 34, another tag
    printer.Answer(std::vector<uint8_t>(300, 'Q'));                // longer than a receive
    // substr(17) cuts off the six MAC bytes (12 digits and 5 blanks) so that another MAC can take
    // their place. The lower-case tag is accepted, as the second expected entry shows.
    printer.Answer(Hex("\"qv0001found\" 02 00 00 00 00 09" + kFoundBody.substr(17)));
    EXPECT_EQ(HexOf(printer.Receive()), HexOf(Bytes("QV0001FIND")));
    EXPECT_EQ(HexOf(printer.Receive()), HexOf(Bytes("QV0001FIND")));

    // The accepted lower-case answer is sent after the four bad ones, so its report means that
    // those have been passed over. Had one of them been taken as a printer, the exact list below
    // would not match.
    ASSERT_TRUE(reports.WaitFor([&] { return reports.foundCount() == 2; }));
    const uint32_t sender = Address("127.112.2.2");
    EXPECT_EQ(reports.found(), (std::vector<std::pair<std::string, uint32_t>>{
                                   {"00-1A-2B-3C-4D-5E", sender}, {"02-00-00-00-00-09", sender}}));
    // The error lists are compared after Stop, so an error brought about by the stopping itself
    // would count as well.
    search.Stop();
    EXPECT_TRUE(reports.receiveErrors().empty());
    EXPECT_TRUE(reports.findErrors().empty());
}

// After its third FIND the worker waits for a datagram without end; stopping wakes it.
TEST(DiscoverySearchTest, StopEndsAReceiveThatWaitsWithoutAnError) {
    DatagramPeer printer("127.112.3.2");
    ASSERT_TRUE(printer.bound());
    Reports reports;
    const DiscoveryEndpoints endpoints = LoopbackEndpoints("127.112.3.1", {Address("127.112.3.2")});
    const int socket = OpenDiscoverySocket(endpoints);
    ASSERT_GE(socket, 0);
    // Held by pointer so that the test decides when the search is destroyed, which is before the
    // lists are read.
    auto search = std::make_unique<DiscoverySearch>(socket, endpoints, reports.events());
    // Taking all three FINDs first brings the worker past its sending and into the wait that Stop
    // has to end.
    for (int find = 0; find < 3; ++find) {
        ASSERT_EQ(printer.Receive().size(), kFindLength);
    }
    search->Stop();
    // This answer is well formed but comes after Stop, so it must not be reported.
    printer.Answer(Hex("\"QV0001FOUND\" " + kFoundBody));
    search.reset();
    EXPECT_TRUE(reports.found().empty());
    EXPECT_TRUE(reports.receiveErrors().empty());
}

// A socket that cannot receive (here one that is not even a datagram socket) fails at
// once every time: reported once, then the search ends by itself.
TEST(DiscoverySearchTest, AReceiveErrorThatRecursEndsTheSearch) {
    Reports reports;
    // A TCP socket that was never connected makes a receive fail with ENOTCONN at once.
    const int notReceiving = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(notReceiving, 0);
    DiscoverySearch search(notReceiving, LoopbackEndpoints("127.112.4.1", {}), reports.events());
    ASSERT_TRUE(reports.WaitFor([&] { return reports.receiveErrorCount() >= 2; }));
    search.Stop();
    // The flag tells the two reports apart: false while the search goes on, true when it gives up.
    EXPECT_EQ(reports.receiveErrors(),
              (std::vector<std::pair<int, bool>>{{ENOTCONN, false}, {ENOTCONN, true}}));
}

TEST(DiscoverySearchTest, FindWithNoInterfaceThatCanBroadcastIsReported) {
    Reports reports;
    DiscoveryEndpoints endpoints = LoopbackEndpoints("127.112.5.1", {0xFFFFFFFF});
    // A fixed list replaces the machine's own interfaces. Each row is ruled out for another
    // reason: lo is the loopback, eth0 is down, tun0 has no broadcast address.
    endpoints.interfaces = [] {
        return std::vector<Ipv4Interface>{
            {"lo", 1, 0x7F000001, 0xFF000000, 0, true, true},
            {"eth0", 2, 0xC0000201, 0xFFFFFF00, 0xC00002FF, false, false},  // down
            {"tun0", 3, 0xC6336401, 0xFFFFFFFF, 0, true, false},            // no broadcast
        };
    };
    const int socket = OpenDiscoverySocket(endpoints);
    ASSERT_GE(socket, 0);
    // The direct call shows that nothing goes out; the search below then has to turn that into an
    // error report.
    EXPECT_EQ(SendToPrinters(socket, BuildFind(), endpoints).sent, 0);
    DiscoverySearch search(socket, endpoints, reports.events());
    ASSERT_TRUE(reports.WaitFor([&] { return reports.findErrorCount() > 0; }));
    search.Stop();
    EXPECT_EQ(reports.findErrors(), std::vector<int>{ENETUNREACH});
}

TEST(DiscoverySearchTest, ThePortIsSharedOnlyWithAProgramThatAllowsIt) {
    DatagramPeer sharing("127.112.6.1");
    ASSERT_TRUE(sharing.bound());
    const int shared = OpenDiscoverySocket(LoopbackEndpoints("127.112.6.1", {}));
    EXPECT_GE(shared, 0);
    close(shared);

    // The second argument makes this peer hold the port without sharing it.
    DatagramPeer holding("127.112.6.2", false);
    ASSERT_TRUE(holding.bound());
    // Cleared so that a value left by an earlier call cannot satisfy the check.
    errno = 0;
    EXPECT_LT(OpenDiscoverySocket(LoopbackEndpoints("127.112.6.2", {})), 0);
    EXPECT_EQ(errno, EADDRINUSE);
    // A socket for SAVE is still made; it sends from a port the system chooses.
    const int sending = OpenSendingSocket(LoopbackEndpoints("127.112.6.2", {}));
    EXPECT_GE(sending, 0);
    close(sending);
}

}  // namespace
