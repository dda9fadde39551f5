/*
 * Checks the TCP helpers for connecting and sending against real loopback sockets, including peers
 * that refuse, stall or reset. A non-blocking connect may finish at once or stay pending, so those
 * tests call WaitConnected only after ConnectStart::Pending. The sending tests use blocking
 * connects and blocks of many megabytes, so that the failure comes while data is still left to
 * send.
 */
#include "platform/Sockets.h"

#include "tests/support/LoopbackPrinter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

namespace {

TEST(SocketsTest, RefusedConnectionIsNeverReportedAsConnected) {
    LoopbackPrinter printer("127.10.4.1", 9100, LoopbackPrinter::Mode::Refuse);
    int fd = CreateTcpSocket();
    ASSERT_TRUE(SetSocketBlocking(fd, false));
    ConnectStart start = StartConnect(fd, printer.ip(), printer.port());
    // A refusal may show at once or only after waiting; both are accepted, but success is not.
    EXPECT_NE(start, ConnectStart::Connected);
    if (start == ConnectStart::Pending) {
        EXPECT_EQ(WaitConnected(fd, 1000000), ConnectWait::Failed);
        EXPECT_EQ(errno, ECONNREFUSED);
    }
    CloseSocket(fd);
}

TEST(SocketsTest, PendingConnectionToAListenerConnects) {
    LoopbackPrinter printer("127.10.4.2");
    int fd = CreateTcpSocket();
    ASSERT_TRUE(SetSocketBlocking(fd, false));
    ASSERT_TRUE(EnableKeepAlive(fd));
    ASSERT_TRUE(SetKeepAliveTiming(fd, 2, 1));
    ConnectStart start = StartConnect(fd, printer.ip(), printer.port());
    ASSERT_NE(start, ConnectStart::Failed);
    if (start == ConnectStart::Pending) {
        EXPECT_EQ(WaitConnected(fd, 1000000), ConnectWait::Connected);
    }
    EXPECT_TRUE(printer.waitForConnections(1));
    CloseSocket(fd);
}

TEST(SocketsTest, SendAllGivesUpWhenThePeerTakesNothing) {
    // A listener whose one connection is accepted by nobody and never read.
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Ipv4SocketAddress(0x7F0A0403, 9100);  // 127.10.4.3
    int on = 1;
    // Lets bind succeed while connections of an earlier run on this address linger in TIME_WAIT.
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    int fd = CreateTcpSocket();
    // The kernel completes the handshake from the listen backlog, so the connect succeeds although
    // accept is never called.
    ASSERT_EQ(StartConnect(fd, 0x7F0A0403, 9100), ConnectStart::Connected);
    // 64 MiB is meant to exceed what the two socket buffers hold, so sending stalls with data left
    // over.
    std::vector<uint8_t> block(64 << 20, 0xAA);
    EXPECT_EQ(SendAll(fd, block.data(), block.size(), 100), -1);
    EXPECT_EQ(errno, ETIMEDOUT);
    CloseSocket(fd);
    close(listener);
}

TEST(SocketsTest, SendToAResetConnectionFailsWithoutSignal) {
    LoopbackPrinter printer("127.10.4.4");
    printer.closeNextAfter(1);
    int fd = CreateTcpSocket();
    ASSERT_EQ(StartConnect(fd, printer.ip(), printer.port()), ConnectStart::Connected);
    std::vector<uint8_t> block(32 << 20, 0x42);
    EXPECT_EQ(SendAll(fd, block.data(), block.size(), 10000), -1);
    // The error depends on when the reset is noticed. An unsuppressed SIGPIPE would end the test
    // process before this line.
    EXPECT_TRUE(errno == EPIPE || errno == ECONNRESET) << errno;
    CloseSocket(fd);
}

}  // namespace
