// The discovery port on a network of the test's own: the test thread is the computer on
// a bridge, each printer is in a network namespace of its own (all made by the test and
// gone with it). The addresses below exist only inside those namespaces.
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/Sockets.h"
#include "tests/net/support/PrinterNetwork.h"
#include "tests/support/PrivateNetwork.h"
#include "tests/tools/virtual-printer/VprinterTestSupport.h"
#include "tools/virtual-printer/VirtualPrinter.h"

namespace vprinter::test {
namespace {

constexpr uint32_t kComputer = 0xC6336401;    // 198.51.100.1/24
constexpr uint32_t kNeighbour = 0xC6336407;   // 198.51.100.7/24
constexpr uint32_t kForeign = 0xCB007109;     // 203.0.113.9/24
constexpr uint32_t kNewAddress = 0xC6336408;  // 198.51.100.8
constexpr int kPatienceMs = 20000;

std::vector<uint8_t> Text(const std::string &text) {
    return {text.begin(), text.end()};
}

// The computer's discovery socket: UDP 9000 on the given address, telling for each
// datagram where it was sent to.
class ComputerSocket {
  public:
    explicit ComputerSocket(uint32_t local) {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        setsockopt(fd_, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
        const sockaddr_in address = Ipv4SocketAddress(local, 9000);
        bound_ = bind(fd_, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    }
    ~ComputerSocket() { close(fd_); }
    bool bound() const { return bound_; }

    bool SendTo(uint32_t address, const std::vector<uint8_t> &datagram) {
        const sockaddr_in to = Ipv4SocketAddress(address, 9000);
        return sendto(fd_, datagram.data(), datagram.size(), 0,
                      reinterpret_cast<const sockaddr *>(&to), sizeof to) >= 0;
    }

    // 255.255.255.255 out of the named interface, from its address.
    bool Broadcast(const char *interface, uint32_t source, const std::vector<uint8_t> &datagram) {
        sockaddr_in to = Ipv4SocketAddress(INADDR_BROADCAST, 9000);
        iovec piece{const_cast<uint8_t *>(datagram.data()), datagram.size()};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
        msghdr message{};
        message.msg_name = &to;
        message.msg_namelen = sizeof to;
        message.msg_iov = &piece;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr *header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = IPPROTO_IP;
        header->cmsg_type = IP_PKTINFO;
        header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info{};
        info.ipi_ifindex = static_cast<int>(if_nametoindex(interface));
        info.ipi_spec_dst.s_addr = htonl(source);
        std::memcpy(CMSG_DATA(header), &info, sizeof info);
        return sendmsg(fd_, &message, 0) >= 0;
    }

    struct Received {
        std::vector<uint8_t> bytes;
        uint32_t sender = 0;
        uint32_t sentTo = 0;  // the header's destination address
    };
    // The next datagram of the given length, passing over others (our own broadcasts
    // come back to us too); empty bytes after the patience ran out.
    Received Next(size_t length) {
        for (;;) {
            pollfd ready{fd_, POLLIN, 0};
            if (poll(&ready, 1, kPatienceMs) != 1) {
                return {};
            }
            Received received;
            received.bytes.resize(512);
            sockaddr_in from{};
            iovec piece{received.bytes.data(), received.bytes.size()};
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
            msghdr message{};
            message.msg_name = &from;
            message.msg_namelen = sizeof from;
            message.msg_iov = &piece;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            const ssize_t n = recvmsg(fd_, &message, 0);
            if (n != static_cast<ssize_t>(length)) {
                continue;
            }
            received.bytes.resize(length);
            received.sender = ntohl(from.sin_addr.s_addr);
            for (cmsghdr *header = CMSG_FIRSTHDR(&message); header != nullptr;
                 header = CMSG_NXTHDR(&message, header)) {
                if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
                    in_pktinfo info{};
                    std::memcpy(&info, CMSG_DATA(header), sizeof info);
                    received.sentTo = ntohl(info.ipi_addr.s_addr);
                }
            }
            return received;
        }
    }

  private:
    int fd_ = -1;
    bool bound_ = false;
};

class DiscoveryNamespaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!network_.error().empty()) {
            GTEST_SKIP() << network_.error();
        }
        ASSERT_TRUE(network_.AddBridge("korvexbr0", kComputer, 24)) << network_.error();
    }
    PrinterNetwork network_;
};

// A printer in a subnet the computer does not have has no route back to it, so it
// answers by broadcast out of the interface the FIND came in by; a neighbour answers the
// computer directly.
TEST_F(DiscoveryNamespaceTest, AnAskerOutsideTheSubnetIsAnsweredByBroadcast) {
    ASSERT_TRUE(network_.AddPrinters({{"korvexbr0", kForeign, 24, PrinterNetwork::MacFor(3)},
                                      {"korvexbr0", kNeighbour, 24, PrinterNetwork::MacFor(4)}}))
        << network_.error();
    ComputerSocket computer(INADDR_ANY);
    ASSERT_TRUE(computer.bound());
    ASSERT_TRUE(computer.Broadcast("korvexbr0", kComputer, Text("QV0001FIND")));
    std::vector<ComputerSocket::Received> answers = {computer.Next(34), computer.Next(34)};
    std::sort(answers.begin(), answers.end(),
              [](const auto &a, const auto &b) { return a.sender < b.sender; });
    ASSERT_EQ(answers[0].sender, kNeighbour);
    EXPECT_EQ(answers[0].sentTo, kComputer);
    EXPECT_EQ(std::vector<uint8_t>(answers[0].bytes.begin() + 11, answers[0].bytes.begin() + 17),
              Hex("02 4B 56 00 00 04"));
    ASSERT_EQ(answers[1].sender, kForeign);
    EXPECT_EQ(answers[1].sentTo, INADDR_BROADCAST);
    EXPECT_EQ(std::vector<uint8_t>(answers[1].bytes.begin() + 11, answers[1].bytes.begin() + 27),
              Hex("02 4B 56 00 00 03 00 00 CB 00 71 09 FF FF FF 00"));
}

// With --apply-address a SAVE for its MAC moves the printer's interface to the new
// address, and the listeners that were bound to the old one follow it.
TEST_F(DiscoveryNamespaceTest, SaveWithApplyAddressMovesTheInterfaceAndTheListeners) {
    PrinterNetwork::Printer printer{"korvexbr0", kNeighbour, 24, PrinterNetwork::MacFor(5)};
    printer.applyAddress = true;
    printer.listenOnOwnAddress = true;
    ASSERT_TRUE(network_.AddPrinters({printer})) << network_.error();
    ComputerSocket computer(kComputer);
    ASSERT_TRUE(computer.bound());
    ASSERT_TRUE(computer.SendTo(
        kNeighbour,
        Concat({Text("QV0001SAVE"),
                Hex("02 4B 56 00 00 05 00 00 C6 33 64 08 FF FF FF 00 C6 33 64 01 8C 23 00")})));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (network_.printer(0).State().network.ip != std::array<uint8_t, 4>{198, 51, 100, 8} &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(network_.printer(0).State().network.ip, (std::array<uint8_t, 4>{198, 51, 100, 8}));

    ASSERT_TRUE(computer.SendTo(kNewAddress, Text("QV0001FIND")));
    const ComputerSocket::Received found = computer.Next(34);
    EXPECT_EQ(found.sender, kNewAddress);
    EXPECT_EQ(std::vector<uint8_t>(found.bytes.begin() + 19, found.bytes.begin() + 23),
              Hex("C6 33 64 08"));

    const int print = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in to = Ipv4SocketAddress(kNewAddress, 9100);
    ASSERT_EQ(connect(print, reinterpret_cast<const sockaddr *>(&to), sizeof to), 0)
        << std::strerror(errno);
    const std::vector<uint8_t> job = Text("\x1B@moved\n");
    ASSERT_EQ(send(print, job.data(), job.size(), MSG_NOSIGNAL), static_cast<ssize_t>(job.size()));
    EXPECT_TRUE(network_.printer(0).WaitForReceived(kPrintStream, job.size(),
                                                    std::chrono::milliseconds(kPatienceMs)));
    EXPECT_EQ(network_.printer(0).Captured(kPrintStream), job);
    close(print);
}

// Listening on every address with no IP of its own given, the printer reports the address
// and mask of its interface. Runs in a network namespace of the test's own.
std::string AdoptInPrivateNamespace() {
    if (!SetUpNetwork("ip link add korvex0 type veth peer name korvex1 && ip addr add "
                      "198.51.100.9/25 dev korvex0 && ip link set korvex0 up")) {
        return SkipText("no veth pair here (needs ip)");
    }
    Options options;
    options.bindAddress = "0.0.0.0";
    options.printPort = options.statusPort = kPortOff;
    options.initial.network.ip = {0, 0, 0, 0};
    VirtualPrinter printer(options, nullptr);
    if (const std::string error = printer.Start(); !error.empty()) {
        return "did not start: " + error;
    }
    const NetworkIdentity identity = printer.State().network;
    return identity.ip == std::array<uint8_t, 4>{198, 51, 100, 9} &&
                   identity.mask == std::array<uint8_t, 4>{255, 255, 255, 128}
               ? ""
               : "wrong identity";
}

TEST(DiscoveryIdentityTest, OnEveryAddressWithoutAnIpItReportsItsInterface) {
    ExpectPassed(RunInPrivateNetwork(AdoptInPrivateNamespace));
}

}  // namespace
}  // namespace vprinter::test
