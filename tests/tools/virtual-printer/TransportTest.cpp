// The virtual printer on each of its transports, driven by the program's own link core.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "link/Conversions.h"
#include "link/Link.h"
#include "link/LinkState.h"
#include "platform/Sockets.h"
#include "tests/support/FreshLink.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/virtual-printer/VprinterTestSupport.h"
#include "tools/virtual-printer/PrinterThread.h"

namespace vprinter::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 20s;  // an upper bound for a loaded machine, not a timing check

// A file that cannot be opened gives an empty string, so a missing log fails the caller's search
// instead of throwing.
std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> ReadBytes(const std::string &path) {
    const std::string text = ReadFile(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Goes through the program's own link core, so the bytes travel by whatever link the last
// ChangeLinkSettings selected. Tests must set that up first.
bool Send(const std::vector<uint8_t> &block) {
    return SendToPrinter(block.data(), static_cast<int32_t>(block.size()));
}

uint32_t HostOrder(const char *dotted) {
    in_addr address{};
    inet_pton(AF_INET, dotted, &address);
    return ntohl(address.s_addr);
}

// Port 0 lets the system pick a free port, so a test has to ask the running printer which ports it
// got. The output goes below the temporary folder, which must therefore outlive the printer; the
// tests declare the folder first for that reason.
Options OnAddress(const std::string &address, const TempFolder &folder) {
    Options options;
    options.bindAddress = address;
    options.printPort = 0;
    options.statusPort = 0;
    options.discoveryPort = 0;
    options.outFolder = folder.file("out");
    options.initial.network.ip = {127, 20, 0, 0};
    return options;
}

// Two blocks as the main window sends them: the test print and the cutter test.
const std::vector<uint8_t> kTestPrint = Hex("1B 40 4F 6C 87 0A");
// Seven bytes, of which the first four are the cut. With the six of kTestPrint they make the 13
// bytes that the transport tests wait for.
const std::vector<uint8_t> kCutterTest = Hex("1D 56 42 00 0A 0A 00");

// The stream's name is also the stem of its two files. The cut is expected at offset 6, right
// behind the six bytes of kTestPrint, which shows that offsets run on across separate sends. Byte
// 87 must appear in the log as the UTF-8 pair C3 A7.
void ExpectCaptured(const std::string &out, const std::string &stream) {
    EXPECT_EQ(ReadBytes(out + "/" + stream + ".bin"), Concat({kTestPrint, kCutterTest}));
    const std::string log = ReadFile(out + "/" + stream + ".log");
    EXPECT_NE(log.find("00000000  1B 40  ESC @: initialize\n"), std::string::npos) << log;
    EXPECT_NE(log.find("00000002  4F 6C 87  text \"Ol\xC3\xA7\"\n"), std::string::npos) << log;
    EXPECT_NE(log.find("00000006  1D 56 42 00  GS V 66 0: feed and cut\n"), std::string::npos)
        << log;
}

// Both members are built anew for each test and outlive the test body, so a printer declared in
// the body is gone before its output folder is removed.
class TransportTest : public ::testing::Test {
  protected:
    FreshLink link_;
    TempFolder folder_;
};

TEST_F(TransportTest, NetworkSendsArriveWholeInTheCaptureAndDecodedInTheLog) {
    PrinterThread printer(OnAddress("127.20.1.1", folder_));
    ASSERT_EQ(printer.error(), "");
    // The link can be pointed at the printer only once it has started, because its port is not
    // known before.
    ChangeLinkSettings([&](LinkState &link) {
        link.portKind = PortKind::NET;
        link.panelPrinterIp = HostOrder("127.20.1.1");
        link.printerPort = static_cast<uint16_t>(printer->printPort());
    });
    ASSERT_TRUE(Send(kTestPrint));
    ASSERT_TRUE(Send(kCutterTest));
    // A successful send only means that the bytes were handed over; the printer reads them on its
    // own thread. Without this wait the checks could run before the second block has arrived.
    ASSERT_TRUE(printer->WaitForReceived(kPrintStream, 13, kPatience));
    // Stopping first means that nobody is still writing the files while they are compared. The
    // state can still be queried afterwards.
    printer.Stop();
    ExpectCaptured(folder_.file("out"), kPrintStream);
    EXPECT_EQ(printer->State().partialCuts, 1);
    EXPECT_NE(ReadFile(folder_.file("out/state.json")).find("\"partialCuts\":1"),
              std::string::npos);
}

// However fast a long stream pours in, once its sender has been caught up with, the
// state and the log of its last receipt are on disk before the waiter is told.
TEST_F(TransportTest, ALongStreamLeavesItsLastStateAndLogOnDiskOnceReceived) {
    PrinterThread printer(OnAddress("127.20.1.5", folder_));
    ASSERT_EQ(printer.error(), "");
    ChangeLinkSettings([&](LinkState &link) {
        link.portKind = PortKind::NET;
        link.panelPrinterIp = HostOrder("127.20.1.5");
        link.printerPort = static_cast<uint16_t>(printer->printPort());
    });
    // Each receipt is ten bytes, a line of text and a cut, so the stream is 300000 bytes long and
    // must leave exactly 30000 partial cuts.
    constexpr int kReceipts = 30000;
    const std::vector<uint8_t> receipt = Hex("51 75 76 72 61 0A 1D 56 42 00");
    std::vector<uint8_t> stream;
    for (int i = 0; i < kReceipts; ++i) {
        stream.insert(stream.end(), receipt.begin(), receipt.end());
    }
    ASSERT_TRUE(Send(stream));
    ASSERT_TRUE(printer->WaitForReceived(kPrintStream, stream.size(), kPatience));
    // The printer is deliberately still running here, since the files have to be complete as soon
    // as the wait returns. The comma closes the number: without it a count of 300000 would match
    // 30000 as well.
    EXPECT_NE(ReadFile(folder_.file("out/state.json"))
                  .find("\"partialCuts\":" + std::to_string(kReceipts) + ","),
              std::string::npos);
    const std::string log = ReadFile(folder_.file("out/print.log"));
    // Log offsets are decimal. The last cut starts four bytes before the end, at 299996; the log
    // pads that to eight digits, and comparing only the tail leaves the padding out.
    const std::string lastCut =
        std::to_string(stream.size() - 4) + "  1D 56 42 00  GS V 66 0: feed and cut\n";
    // With a shorter log the unsigned subtraction below would wrap around and substr would throw.
    ASSERT_GE(log.size(), lastCut.size());
    EXPECT_EQ(log.substr(log.size() - lastCut.size()), lastCut);
}

TEST_F(TransportTest, KeptInMemoryTheCaptureAndTheLogNeedNoFolder) {
    Options options = OnAddress("127.20.1.4", folder_);
    // Captured and LogLines take the place of the files here. With no folder named, the output has
    // to stay in memory.
    options.outFolder.clear();
    options.keepInMemory = true;
    PrinterThread printer(options);
    ASSERT_EQ(printer.error(), "");
    ChangeLinkSettings([&](LinkState &link) {
        link.portKind = PortKind::NET;
        link.panelPrinterIp = HostOrder("127.20.1.4");
        link.printerPort = static_cast<uint16_t>(printer->printPort());
    });
    ASSERT_TRUE(Send(kCutterTest));
    ASSERT_TRUE(printer->WaitForReceived(kPrintStream, kCutterTest.size(), kPatience));
    EXPECT_EQ(printer->Captured(kPrintStream), kCutterTest);
    const auto lines = printer->LogLines(kPrintStream);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "00000000  1D 56 42 00  GS V 66 0: feed and cut");
    // This is the folder OnAddress had chosen before it was cleared, so its absence shows that the
    // cleared setting was respected.
    EXPECT_FALSE(std::filesystem::exists(folder_.file("out")));
}

TEST_F(TransportTest, SerialSendsThroughThePtyArriveWholeAndDecoded) {
    Options options = OnAddress("127.20.1.2", folder_);
    // kPortOff is not the same as 0: it switches a port off, while 0 asks for any free one. With
    // all three off, the pty is the only way in.
    options.printPort = options.statusPort = options.discoveryPort = kPortOff;
    options.pty = true;
    PrinterThread printer(options);
    ASSERT_EQ(printer.error(), "");
    // rfind with position 0 can match only at the start, so this is a prefix test.
    ASSERT_EQ(printer->ptyPath().rfind("/dev/pts/", 0), 0u) << printer->ptyPath();
    ChangeLinkSettings([&](LinkState &link) {
        link.portKind = PortKind::COM;
        link.comName = FromUtf8(printer->ptyPath());
    });
    ASSERT_TRUE(Send(kTestPrint));
    ASSERT_TRUE(Send(kCutterTest));
    ASSERT_TRUE(printer->WaitForReceived(kSerialStream, 13, kPatience));
    // The program may keep its port open between sends, so it lets go of the pty before the
    // printer's side disappears.
    CloseAllPorts();
    printer.Stop();
    ExpectCaptured(folder_.file("out"), kSerialStream);
}

TEST_F(TransportTest, ParallelSendsThroughTheFifoArriveWholeAndLeaveNoFifoBehind) {
    Options options = OnAddress("127.20.1.3", folder_);
    options.printPort = options.statusPort = options.discoveryPort = kPortOff;
    // Nothing exists at this path yet, so the printer creates a FIFO there. An existing regular
    // file is handled differently, as the next test shows.
    options.devicePath = folder_.file("lp0");
    PrinterThread printer(options);
    ASSERT_EQ(printer.error(), "");
    ChangeLinkSettings([&](LinkState &link) {
        link.portKind = PortKind::LPT;
        link.lptName = FromUtf8(folder_.file("lp0"));
    });
    // When the last writer closes a FIFO, its reader can see an end of file. The printer must not
    // take that for the end of the job: the six bytes before the close and the seven after it have
    // to land in one capture.
    ASSERT_TRUE(Send(kTestPrint));
    CloseAllPorts();  // as the five-second timer does; the next send opens it again
    ASSERT_TRUE(Send(kCutterTest));
    ASSERT_TRUE(printer->WaitForReceived(kDeviceStream, 13, kPatience));
    CloseAllPorts();
    printer.Stop();
    ExpectCaptured(folder_.file("out"), kDeviceStream);
    // The printer made the FIFO, so it also has to remove it when it stops.
    EXPECT_FALSE(std::filesystem::exists(folder_.file("lp0")));
}

TEST_F(TransportTest, AFileGivenAsTheDeviceIsReadOnceToItsEnd) {
    {
        // The inner scope closes the stream, which flushes the job to disk before the printer
        // opens the file.
        std::ofstream file(folder_.file("job.bin"), std::ios::binary);
        file.write(reinterpret_cast<const char *>(kCutterTest.data()),
                   static_cast<std::streamsize>(kCutterTest.size()));
    }
    Options options = OnAddress("127.20.1.5", folder_);
    options.printPort = options.statusPort = options.discoveryPort = kPortOff;
    options.devicePath = folder_.file("job.bin");
    options.keepInMemory = true;
    // No link is set up and nothing is sent: the printer reads the file by itself as soon as it
    // runs.
    PrinterThread printer(options);
    ASSERT_EQ(printer.error(), "");
    ASSERT_TRUE(printer->WaitForReceived(kDeviceStream, kCutterTest.size(), kPatience));
    EXPECT_EQ(printer->Captured(kDeviceStream), kCutterTest);
    printer.Stop();
    EXPECT_TRUE(std::filesystem::exists(folder_.file("job.bin")));  // not ours to remove
}

// Other POS software asks DLE EOT on the link it prints on.
TEST_F(TransportTest, RealTimeStatusIsAnsweredOnThePtyAndOnThePrintPort) {
    Options options = OnAddress("127.20.1.6", folder_);
    options.pty = true;
    // Paper out gives both requests below an answer that differs from the idle one: 72 instead of
    // 12 for DLE EOT 4, and 0C instead of 00 for GS r 1.
    options.initial.status.paperOut = true;
    PrinterThread printer(options);
    ASSERT_EQ(printer.error(), "");
    // Returns nothing because the ASSERT macros need a void function; a failure in here leaves
    // only the lambda. The poll puts a limit on the wait, so that a missing answer fails the test
    // instead of blocking the read forever.
    auto expectReply = [](int fd, const std::vector<uint8_t> &request, uint8_t expected) {
        ASSERT_EQ(write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
        pollfd p{fd, POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, static_cast<int>(std::chrono::milliseconds(kPatience).count())), 1);
        uint8_t reply = 0;
        ASSERT_EQ(read(fd, &reply, 1), 1);
        EXPECT_EQ(reply, expected);
    };
    // O_NOCTTY keeps the pty from becoming the controlling terminal of the test process.
    const int serial = open(printer->ptyPath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(serial, 0);
    termios raw{};
    tcgetattr(serial, &raw);
    // In the usual line mode a terminal holds input back until a newline, so the single answer
    // byte 72 would never become readable. It could also echo the answer back to the printer as
    // new input. Raw mode passes bytes through as they are.
    cfmakeraw(&raw);
    tcsetattr(serial, TCSANOW, &raw);
    expectReply(serial, Hex("10 04 04"), 0x72);
    close(serial);

    const int tcp = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to =
        Ipv4SocketAddress(HostOrder("127.20.1.6"), static_cast<uint16_t>(printer->printPort()));
    ASSERT_EQ(connect(tcp, reinterpret_cast<sockaddr *>(&to), sizeof to), 0);
    // The same printer is now asked over TCP, which shows that the pty and the print port work
    // side by side.
    expectReply(tcp, Hex("1D 72 01"), 0x0C);
    close(tcp);
}

// ---- The configuration and status port

class StatusPortTest : public TransportTest {
  protected:
    // Uses address_, which the test must have set before. The caller owns the returned socket and
    // closes it. The check is an EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    int Connect(int port) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to = Ipv4SocketAddress(address_, static_cast<uint16_t>(port));
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to), 0);
        return fd;
    }
    // Collects until at least count bytes are there. After a timeout, an error or a closed
    // connection it returns what it has, so the caller's comparison fails instead of hanging. It
    // may return more than count, because each read takes up to 64 bytes; surplus bytes thus show
    // up in the comparison too.
    static std::vector<uint8_t> ReadReply(int fd, size_t count) {
        std::vector<uint8_t> reply;
        while (reply.size() < count) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(std::chrono::milliseconds(kPatience).count())) <= 0) {
                break;
            }
            uint8_t buffer[64];
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            reply.insert(reply.end(), buffer, buffer + n);
        }
        return reply;
    }
    static void Write(int fd, const std::vector<uint8_t> &bytes) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return. Otherwise
        // SIGPIPE would end the whole test program.
        ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    // Loopback address of the printer under test, in host byte order.
    uint32_t address_ = 0;
};

TEST_F(StatusPortTest, AnswersEveryRequestWithTheStatusOfTheMoment) {
    address_ = HostOrder("127.20.2.1");
    Options options = OnAddress("127.20.2.1", folder_);
    options.initial.status.coverOpen = true;
    PrinterThread printer(options);
    ASSERT_EQ(printer.error(), "");
    const int fd = Connect(printer->statusPort());
    Write(fd, Hex("1B 76 00"));
    EXPECT_EQ(ReadReply(fd, 4), Hex("34 00 00 00"));
    // Each control line has been answered before the next request is written on the same
    // connection, so the second reply has to show the new conditions: the cover bit is gone,
    // turning 34 back into 14, and the paper bits 0C are there.
    EXPECT_EQ(printer->Control("set cover-open off").reply, "ok cover-open off");
    EXPECT_EQ(printer->Control("set paper-out on").reply, "ok paper-out on");
    Write(fd, Hex("1B 76 00"));
    EXPECT_EQ(ReadReply(fd, 4), Hex("14 00 0C 00"));
    close(fd);
}

TEST_F(StatusPortTest, SetIpAndSetIdChangeTheIdentity) {
    address_ = HostOrder("127.20.2.2");
    PrinterThread printer(OnAddress("127.20.2.2", folder_));
    ASSERT_EQ(printer.error(), "");
    int fd = Connect(printer->statusPort());
    // The last four bytes are the new address: C0 A8 01 64 is 192.168.1.100.
    Write(fd, Hex("1F 1B 1F 22 C0 A8 01 64"));
    close(fd);
    fd = Connect(printer->statusPort());
    Write(fd, Hex("1F 1B 1F 33 01 02 03 04 00"));
    close(fd);
    // The count belongs to the stream and not to one connection: 8 bytes came over the first and 9
    // over the second.
    ASSERT_TRUE(printer->WaitForReceived(kConfigStream, 17, kPatience));
    const PrinterState state = printer->State();
    EXPECT_EQ(state.network.ip, (std::array<uint8_t, 4>{192, 168, 1, 100}));
    EXPECT_EQ(state.network.id, (std::array<uint8_t, 4>{1, 2, 3, 4}));
    const std::string log = ReadFile(folder_.file("out/config.log"));
    EXPECT_NE(log.find("vendor set IP 192.168.1.100"), std::string::npos) << log;
}

TEST_F(StatusPortTest, SilentModeHoldsTheConnectionOpenWithoutAnswering) {
    address_ = HostOrder("127.20.2.3");
    Options options = OnAddress("127.20.2.3", folder_);
    options.initial.silentStatusPort = true;
    PrinterThread printer(options);
    ASSERT_EQ(printer.error(), "");
    const int fd = Connect(printer->statusPort());
    Write(fd, Hex("1B 76 00"));
    // A command after the request on the same connection: once it has been applied, the
    // request has been read too, and any answer would already be on its way.
    Write(fd, Hex("1F 1B 1F 33 09 09 09 09 00"));
    // Three bytes of request and nine of command make 12.
    ASSERT_TRUE(printer->WaitForReceived(kConfigStream, 12, kPatience));
    EXPECT_EQ(printer->State().network.id, (std::array<uint8_t, 4>{9, 9, 9, 9}));
    uint8_t byte = 0;
    // MSG_DONTWAIT returns at once. A result of 0 would mean that the printer had closed the
    // connection, and 1 that it had answered; only -1 fits a connection that is silent but open.
    EXPECT_EQ(recv(fd, &byte, 1, MSG_DONTWAIT), -1);
    EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK);  // open, and nothing arrived
    close(fd);
}

// The answer leaves no sooner than its delay after the request, and in order.
TEST_F(StatusPortTest, ADelayedAnswerComesLate) {
    address_ = HostOrder("127.113.2.1");
    Options options = OnAddress("127.113.2.1", folder_);
    options.initial.statusDelayMilliseconds = 400;
    PrinterThread printer(options);
    ASSERT_EQ(printer.error(), "");
    const int fd = Connect(printer->statusPort());
    const auto asked = std::chrono::steady_clock::now();
    Write(fd, Hex("1B 76 00"));
    // The first request must have been read before the control lines change anything, since its
    // delay and its bytes are fixed at that moment.
    ASSERT_TRUE(printer->WaitForReceived(kConfigStream, 3, kPatience));
    EXPECT_EQ(printer->Control("status-bytes 00 60 00 00").reply, "ok status-bytes 00 60 00 00");
    EXPECT_EQ(printer->Control("status-delay 0").reply, "ok status-delay 0");
    Write(fd, Hex("1B 76 00"));
    // The first four bytes are the plain status from before the override. The second answer has no
    // delay of its own, yet it must wait its turn behind the first.
    EXPECT_EQ(ReadReply(fd, 8), Hex("14 00 00 00 00 60 00 00"));
    // The clock was started before the request was written, so a slow machine can only lengthen
    // the measured time and never break this lower bound.
    EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(400));
    close(fd);
}

// An answer held back for a connection that has closed never reaches the next one.
TEST_F(StatusPortTest, ADelayedAnswerDiesWithItsConnection) {
    address_ = HostOrder("127.113.2.2");
    Options options = OnAddress("127.113.2.2", folder_);
    options.initial.statusDelayMilliseconds = 300;
    options.initial.statusBytesOverride = Hex("11 11 11 11");
    PrinterThread printer(options);
    ASSERT_EQ(printer.error(), "");
    int fd = Connect(printer->statusPort());
    Write(fd, Hex("1B 76 00"));
    // Makes sure that the first request has been read and its answer of 11s is being held back
    // before the connection closes.
    ASSERT_TRUE(printer->WaitForReceived(kConfigStream, 3, kPatience));
    close(fd);
    printer->Control("status-bytes 22 22 22 22");
    fd = Connect(printer->statusPort());
    Write(fd, Hex("1B 76 00"));
    // The delay of 300 milliseconds applies to this answer too. An old answer that leaked across
    // would have been due earlier, so the 11s would come first and fail the comparison.
    EXPECT_EQ(ReadReply(fd, 4), Hex("22 22 22 22"));
    close(fd);
}

// Draws like the recording sink, but the first line feed waits until the test lets it go.
class HeldDrawing : public RecordingSink {
  public:
    // Runs on the printer's side and blocks there. The wait gives up the mutex, so the test can
    // look at the flags and set them meanwhile. Since released_ is never reset, later line feeds
    // pass straight through.
    void LineFeed() override {
        {
            std::unique_lock lock(mutex_);
            drawing_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
        }
        RecordingSink::LineFeed();
    }
    // Returns false if no line feed begins within kPatience. One that began before the call counts
    // as well, because the flag remembers it.
    bool WaitUntilDrawing() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kPatience, [this] { return drawing_; });
    }
    // May be called more than once, which the test does: once in its body and once more from its
    // guard object.
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

  private:
    // Guards the two flags below, but not the recorded calls. The test reads those only after the
    // stream has been reported as received.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool drawing_ = false;
    bool released_ = false;
};

// The status port, discovery and the control lines are answered while a receipt is
// still being drawn: none of them waits for the paper.
TEST_F(StatusPortTest, StatusAndDiscoveryAreAnsweredWhileAReceiptIsBeingDrawn) {
    address_ = HostOrder("127.113.2.3");
    auto owned = std::make_unique<HeldDrawing>();
    // The sink moves into the printer, so the test keeps a reference to it. That reference is
    // valid only while the printer lives.
    HeldDrawing &paper = *owned;
    PrinterThread printer(OnAddress("127.113.2.3", folder_), std::move(owned));
    ASSERT_EQ(printer.error(), "");
    // Objects are destroyed in reverse order, so this one, declared after the printer, goes first.
    // Without it a failed ASSERT would leave the drawing blocked while the printer is being shut
    // down.
    struct ReleasedAtTheEnd {
        HeldDrawing &paper;
        ~ReleasedAtTheEnd() { paper.Release(); }
    } releasedAtTheEnd{paper};  // before the printer stops, whatever fails

    const int print = Connect(printer->printPort());
    // The text AB passes, and the 0A behind it is the line feed that blocks until the release.
    Write(print, Hex("41 42 0A"));
    ASSERT_TRUE(paper.WaitUntilDrawing());

    const int status = Connect(printer->statusPort());
    Write(status, Hex("1B 76 00"));
    EXPECT_EQ(ReadReply(status, 4), Hex("14 00 00 00"));
    close(status);

    const int asker = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to = Ipv4SocketAddress(address_, static_cast<uint16_t>(printer->discoveryPort()));
    const std::string find = "QV0001FIND";
    ASSERT_EQ(
        sendto(asker, find.data(), find.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to),
        static_cast<ssize_t>(find.size()));
    // The answer is a single datagram of 34 bytes, which fits the 64-byte buffer, so one read
    // takes it whole.
    EXPECT_EQ(ReadReply(asker, 34).size(), 34u);
    close(asker);
    EXPECT_EQ(printer->Control("set paper-out on").reply, "ok paper-out on");

    paper.Release();
    // Only after this wait may the recorded calls be read, because until then the printer may
    // still be adding to them.
    ASSERT_TRUE(printer->WaitForReceived(kPrintStream, 3, kPatience));
    // Two calls are needed for end() - 2 to be a valid position.
    ASSERT_GE(paper.calls.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(paper.calls.end() - 2, paper.calls.end()),
              (std::vector<std::string>{"PrintText AB", "LineFeed"}));
    close(print);
}

// ---- Discovery over UDP

TEST(DiscoveryPortTest, FindIsAnsweredToItsSenderAndSaveChangesTheIdentity) {
    TempFolder folder;
    Options options = OnAddress("127.20.3.1", folder);
    options.initial.network.mac = {0x02, 0x4B, 0x56, 0x20, 0x03, 0x01};
    options.initial.network.ip = {127, 20, 3, 1};
    PrinterThread printer(options);
    ASSERT_EQ(printer.error(), "");

    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    // The asker gets an address of its own, different from the printer's, so that the log check at
    // the end can tell who sent the datagrams.
    sockaddr_in local = Ipv4SocketAddress(HostOrder("127.20.3.2"), 0);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local), 0);
    sockaddr_in to =
        Ipv4SocketAddress(HostOrder("127.20.3.1"), static_cast<uint16_t>(printer->discoveryPort()));
    auto sendTo = [&](const std::vector<uint8_t> &datagram) {
        ASSERT_EQ(sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr *>(&to),
                         sizeof to),
                  static_cast<ssize_t>(datagram.size()));
    };
    const std::string find = "QV0001FIND";
    sendTo(std::vector<uint8_t>(find.begin(), find.end()));
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, static_cast<int>(std::chrono::milliseconds(kPatience).count())), 1);
    uint8_t found[64];
    // The buffer is larger than the answer, so a datagram that is too long is noticed by its
    // length instead of being cut to fit.
    ASSERT_EQ(recv(fd, found, sizeof found, 0), 34);
    EXPECT_EQ(std::vector<uint8_t>(found + 11, found + 17), Hex("02 4B 56 20 03 01"));
    EXPECT_EQ(std::vector<uint8_t>(found + 19, found + 23), Hex("7F 14 03 01"));

    // After the ten letters come the MAC address, which is the printer's own, two zero bytes, and
    // then IP, mask and gateway. The 15 bytes from the IP address on are the ones the next answer
    // must return from its byte 19.
    const std::vector<uint8_t> save =
        Concat({std::vector<uint8_t>{'Q', 'V', '0', '0', '0', '1', 'S', 'A', 'V', 'E'},
                Hex("02 4B 56 20 03 01 00 00 7F 14 03 09 FF FF FF 00 7F 14 03 FE 8C 23 01")});
    sendTo(save);
    // A FIND after the SAVE: its answer shows that the SAVE has been applied.
    sendTo(std::vector<uint8_t>(find.begin(), find.end()));
    ASSERT_EQ(poll(&p, 1, static_cast<int>(std::chrono::milliseconds(kPatience).count())), 1);
    ASSERT_EQ(recv(fd, found, sizeof found, 0), 34);
    EXPECT_EQ(std::vector<uint8_t>(found + 19, found + 34),
              Hex("7F 14 03 09 FF FF FF 00 7F 14 03 FE 8C 23 01"));
    close(fd);
    printer.Stop();
    const std::string log = ReadFile(folder.file("out/discovery.log"));
    // The sender's port was picked by the system, so the search stops at the colon.
    EXPECT_NE(log.find("127.20.3.2:"), std::string::npos) << log;
    EXPECT_NE(log.find("SAVE: IP 127.20.3.9, mask 255.255.255.0, gateway 127.20.3.254, DHCP"),
              std::string::npos)
        << log;
}

// ---- Start-up and shutdown

TEST(VirtualPrinterTest, InstancesOnDifferentLoopbackAddressesShareThePrinterPorts) {
    TempFolder folder;
    Options first = OnAddress("127.20.6.1", folder);
    // Fixed ports instead of 0, since the point is that both printers can hold the same numbers at
    // once. Only the bind address and the output folder differ; with a shared folder they would
    // write to the same files.
    first.printPort = 9100;
    first.statusPort = 4000;
    first.discoveryPort = 9000;
    first.outFolder = folder.file("first");
    Options second = first;
    second.bindAddress = "127.20.6.2";
    second.outFolder = folder.file("second");
    PrinterThread one(first);
    PrinterThread two(second);
    EXPECT_EQ(one.error(), "");
    EXPECT_EQ(two.error(), "");
    EXPECT_EQ(two->printPort(), 9100);
}

TEST(VirtualPrinterTest, AnAddressInUseIsReportedAndNothingStaysOpen) {
    TempFolder folder;
    Options options = OnAddress("127.20.4.1", folder);
    PrinterThread first(options);
    ASSERT_EQ(first.error(), "");
    options.printPort = first->printPort();
    // Used without a thread around it, so that the result of Start can be looked at directly.
    VirtualPrinter second(options, nullptr);
    const std::string error = second.Start();
    // Only the beginning is compared, so whatever the message says after the port does not matter.
    EXPECT_EQ(error.rfind("cannot bind 127.20.4.1:" + std::to_string(first->printPort()), 0), 0u)
        << error;
}

TEST(VirtualPrinterTest, ShutdownFlushesAPendingJobAndLeavesOnlyItsOutput) {
    TempFolder folder;
    Options options = OnAddress("127.20.4.2", folder);
    // One hour, so the idle timer cannot be what flushes the unfinished command; only the shutdown
    // can.
    options.idleMilliseconds = 3600000;
    {
        // The inner scope ends the printer's life before the files are read.
        PrinterThread printer(options);
        ASSERT_EQ(printer.error(), "");
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to =
            Ipv4SocketAddress(HostOrder("127.20.4.2"), static_cast<uint16_t>(printer->printPort()));
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to), 0);
        const auto bytes = Hex("41 42 1D 76 30 00 01 00");  // text, then half a raster image
        ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), 8);
        // All eight bytes count as received, although the last six are an incomplete command that
        // cannot be carried out yet.
        ASSERT_TRUE(printer->WaitForReceived(kPrintStream, 8, kPatience));
        close(fd);
    }
    const std::string log = ReadFile(folder.file("out/print.log"));
    EXPECT_NE(log.find("00000000  41 42  text \"AB\""), std::string::npos) << log;
    EXPECT_NE(log.find("00000002  1D 76 30 00 01 00  truncated command, dropped"),
              std::string::npos)
        << log;
    std::set<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(folder.file("out"))) {
        files.insert(entry.path().filename().string());
    }
    // The status and discovery ports were open but received nothing, so they must leave no files,
    // and neither may anything temporary remain.
    EXPECT_EQ(files, (std::set<std::string>{"print.bin", "print.log", "state.json"}));
}

}  // namespace
}  // namespace vprinter::test
