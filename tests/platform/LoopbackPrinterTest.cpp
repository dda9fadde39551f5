/*
 * Exercises the loopback printer fixture over plain client sockets. Tests that inspect received
 * data connect through ConnectTo, send, and wait on the fixture before reading its record, because
 * a successful send only means the local kernel took the bytes. Each test has its own 127.10.200.x
 * address, so none meets another's listener.
 */
#include "tests/support/LoopbackPrinter.h"

#include "platform/Sockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

// A plain client socket to the fixture; -1 and errno when the connect failed at once.
int ConnectTo(const LoopbackPrinter &printer, bool blocking = true) {
    int fd = socket(AF_INET, SOCK_STREAM | (blocking ? 0 : SOCK_NONBLOCK), 0);
    sockaddr_in address = Ipv4SocketAddress(printer.ip(), printer.port());
    // EINPROGRESS is the normal answer for a non-blocking socket whose handshake is still under
    // way, so that descriptor is handed back as usable.
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 &&
        errno != EINPROGRESS) {
        // close may overwrite errno, and RefuseModeRefusesConnects reads the connect's own error
        // after the return.
        int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

TEST(LoopbackPrinterTest, RecordsEachConnectionApart) {
    LoopbackPrinter printer("127.10.200.1");
    // The explicit length 9 keeps the zero byte and the two after it; built from the literal
    // alone, the string would end after the 6 letters.
    for (const std::string &block : {std::string("first\n"), std::string("second\x00\x1b@", 9)}) {
        int fd = ConnectTo(printer);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(send(fd, block.data(), block.size(), MSG_NOSIGNAL), ssize_t(block.size()));
        close(fd);
    }
    ASSERT_TRUE(printer.waitForConnections(2));
    ASSERT_TRUE(printer.waitForAllEnded());
    EXPECT_EQ(printer.connection(0), "first\n");
    EXPECT_EQ(printer.connection(1), std::string("second\x00\x1b@", 9));
    EXPECT_EQ(printer.bytes(), printer.connection(0) + printer.connection(1));
}

TEST(LoopbackPrinterTest, RefuseModeRefusesConnects) {
    LoopbackPrinter printer("127.10.200.2", 9100, LoopbackPrinter::Mode::Refuse);
    EXPECT_EQ(ConnectTo(printer), -1);
    EXPECT_EQ(errno, ECONNREFUSED);
}

TEST(LoopbackPrinterTest, NeverAcceptModeLeavesConnectsPending) {
    LoopbackPrinter printer("127.10.200.3", 9100, LoopbackPrinter::Mode::NeverAccept);
    int fd = ConnectTo(printer, false);
    ASSERT_GE(fd, 0);
    // An unfinished connect is not writable, so poll runs out its 500 ms and returns 0; an
    // accepted or refused one would return 1.
    pollfd waiting{fd, POLLOUT, 0};
    EXPECT_EQ(poll(&waiting, 1, 500), 0);
    close(fd);
}

TEST(LoopbackPrinterTest, CloseNextAfterCutsOnlyTheNextConnection) {
    LoopbackPrinter printer("127.10.200.4", 4000);
    printer.closeNextAfter(4);
    int fd = ConnectTo(printer);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(send(fd, "abcdefgh", 8, MSG_NOSIGNAL), 8);
    ASSERT_TRUE(printer.waitForAllEnded());
    EXPECT_EQ(printer.connection(0), "abcd");
    char byte = 0;
    EXPECT_EQ(recv(fd, &byte, 1, 0), -1);  // the reset reaches the sender
    EXPECT_EQ(errno, ECONNRESET);
    close(fd);

    fd = ConnectTo(printer);
    ASSERT_EQ(send(fd, "abcdefgh", 8, MSG_NOSIGNAL), 8);
    close(fd);
    // 12 is the 4 bytes kept from the cut connection plus the 8 of this one.
    ASSERT_TRUE(printer.waitForBytes(12));
    EXPECT_EQ(printer.connection(1), "abcdefgh");
}

TEST(LoopbackPrinterTest, ResponderAnswersOnTheSameConnection) {
    LoopbackPrinter printer("127.10.200.5", 4000);
    printer.setResponder([](const std::string &received) { return "ok:" + received; });
    int fd = ConnectTo(printer);
    ASSERT_EQ(send(fd, "Q", 1, MSG_NOSIGNAL), 1);
    char reply[8] = {};
    // MSG_WAITALL holds recv until all 4 bytes of "ok:Q" are in, even if they arrive in pieces.
    ASSERT_EQ(recv(fd, reply, 4, MSG_WAITALL), 4);
    EXPECT_EQ(std::string(reply, 4), "ok:Q");
    close(fd);
}

}  // namespace
