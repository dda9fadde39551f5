#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A printer on a loopback TCP address (127.x.y.z) that records the bytes of every
// connection it accepts, in the order the connections came. Give each test its own
// address from its range so that tests stand alone under ctest -j.
//
//   LoopbackPrinter printer("127.10.3.1");          // port 9100, accepts
//   ChangeLinkSettings([&](LinkState &link) { link.panelPrinterIp = printer.ip(); });
//   ... SendToPrinter(...) ...
//   ASSERT_TRUE(printer.waitForBytes(10));
//   EXPECT_EQ(printer.connection(0), "0123456789");
//
// Modes:
//   Accept       accepts every connection and reads it to its end;
//   Refuse       the port is bound but not listening, so every connect is refused;
//   NeverAccept  listens with a full backlog and never accepts, so connects time out.
// closeNextAfter(n) makes the next accepted connection close (with a reset) once it has
// received n bytes: the printer losing the connection in the middle of a block. With
// AfterCut::SwitchOff the printer also stops listening then, so reconnecting is refused.
class LoopbackPrinter {
  public:
    enum class Mode { Accept, Refuse, NeverAccept };

    explicit LoopbackPrinter(const std::string &address, uint16_t port = 9100,
                             Mode mode = Mode::Accept);
    ~LoopbackPrinter();
    LoopbackPrinter(const LoopbackPrinter &) = delete;
    LoopbackPrinter &operator=(const LoopbackPrinter &) = delete;

    // The address in host order (first octet most significant), as LinkState keeps it.
    uint32_t ip() const { return ip_; }
    uint16_t port() const { return port_; }

    enum class AfterCut { StayOnLine, SwitchOff };
    void closeNextAfter(size_t bytes, AfterCut after = AfterCut::StayOnLine);
    // Called with the bytes each read brought; what it returns is sent back on that
    // connection (for printers that answer queries). Set it before connecting.
    void setResponder(std::function<std::string(const std::string &received)> responder);

    size_t connectionCount() const;
    // The bytes received so far on the index-th accepted connection.
    std::string connection(size_t index) const;
    // All bytes of all connections, joined in order.
    std::string bytes() const;
    // Whether the index-th connection has been closed by the peer or by closeNextAfter.
    bool connectionEnded(size_t index) const;

    // Wait until so many bytes (over all connections) or connections have arrived, or
    // until at least one connection came and every one so far has ended; false when the
    // time ran out first.
    bool waitForBytes(size_t total, std::chrono::milliseconds limit = std::chrono::seconds(20));
    bool waitForConnections(size_t count,
                            std::chrono::milliseconds limit = std::chrono::seconds(20));
    bool waitForAllEnded(std::chrono::milliseconds limit = std::chrono::seconds(20));
    bool waitForEnded(size_t index, std::chrono::milliseconds limit = std::chrono::seconds(20));

  private:
    struct Connection {
        int fd = -1;
        std::string bytes;
        bool ended = false;
        size_t closeAfter = 0;  // 0: read to the end
        AfterCut after = AfterCut::StayOnLine;
    };

    void run();
    void fillBacklog();
    size_t totalLocked() const;

    uint32_t ip_ = 0;
    uint16_t port_ = 0;
    Mode mode_;
    int listener_ = -1;
    int wake_ = -1;  // eventfd that ends the worker
    std::vector<int> fillers_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Connection> connections_;
    size_t closeNextAfter_ = 0;
    AfterCut afterCut_ = AfterCut::StayOnLine;
    std::function<std::string(const std::string &)> responder_;
    std::thread worker_;
};
