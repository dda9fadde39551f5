// SendToPrinter over a loopback network link against its baseline, a plain blocking
// socket write of the same bytes to the same listener (PlainBlockingSocketWrite), and the
// hexadecimal parser's throughput (no baseline: a rate to watch).
#include "link/Conversions.h"
#include "link/Link.h"
#include "link/LinkState.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kPrinterIp = 0x7F770501;  // 127.119.5.1
constexpr uint16_t kPrinterPort = 9100;

sockaddr_in PrinterAddress() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(kPrinterIp);
    address.sin_port = htons(kPrinterPort);
    return address;
}

// A printer that reads every connection to its end and keeps nothing.
class DiscardingPrinter {
  public:
    DiscardingPrinter() {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address = PrinterAddress();
        // The longest queue the system allows: a connection that found the queue full
        // would wait for the sender's retry, a second, and time the wait instead of the
        // send.
        if (bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            listen(listener_, SOMAXCONN) != 0) {
            throw std::runtime_error("cannot listen on 127.119.5.1:9100");
        }
        thread_ = std::thread([this] {
            std::vector<char> buffer(1 << 20);
            for (;;) {
                int connection = accept(listener_, nullptr, nullptr);
                if (connection < 0) {
                    return;
                }
                while (recv(connection, buffer.data(), buffer.size(), 0) > 0) {
                }
                close(connection);
            }
        });
    }
    ~DiscardingPrinter() {
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
    }

  private:
    int listener_ = -1;
    std::thread thread_;
};

std::vector<uint8_t> Block(size_t size) {
    std::vector<uint8_t> block(size);
    for (size_t i = 0; i < size; ++i) {
        block[i] = static_cast<uint8_t>(i * 13);
    }
    return block;
}

void SendToPrinterOverNet(benchmark::State &state) {
    DiscardingPrinter printer;
    const std::vector<uint8_t> block = Block(static_cast<size_t>(state.range(0)));
    ChangeLinkSettings([&](LinkState &link) {
        link.portKind = PortKind::NET;
        link.panelPrinterIp = kPrinterIp;
        link.printerPort = kPrinterPort;
    });
    for (auto _ : state) {
        if (!SendToPrinter(block.data(), static_cast<int32_t>(block.size()))) {
            state.SkipWithError("SendToPrinter failed");
            break;
        }
    }
    CloseAllPorts();
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.SetLabel("baseline PlainBlockingSocketWrite");
}

// The same bytes through one blocking socket per block, connected and closed each time
// as the network link does (without its fixed 25 ms pause after each send).
void PlainBlockingSocketWrite(benchmark::State &state) {
    DiscardingPrinter printer;
    const std::vector<uint8_t> block = Block(static_cast<size_t>(state.range(0)));
    const sockaddr_in address = PrinterAddress();
    for (auto _ : state) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
            close(fd);
            state.SkipWithError("connect failed");
            break;
        }
        size_t sent = 0;
        while (sent < block.size()) {
            ssize_t n = send(fd, block.data() + sent, block.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                break;
            }
            sent += static_cast<size_t>(n);
        }
        close(fd);
        if (sent != block.size()) {
            state.SkipWithError("send failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.SetLabel("the baseline");
}

void ParseHexTextThroughput(benchmark::State &state) {
    std::string text;
    while (text.size() < static_cast<size_t>(state.range(0))) {
        text += "1B 40 1d56 0A  ff\r\n";
    }
    std::vector<uint8_t> output(text.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(ParseHexText(reinterpret_cast<const uint8_t *>(text.data()),
                                              text.size(), output.data()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

}  // namespace

BENCHMARK(SendToPrinterOverNet)
    ->Arg(1 << 20)
    ->Arg(64 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(PlainBlockingSocketWrite)
    ->Arg(1 << 20)
    ->Arg(64 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ParseHexTextThroughput)->Arg(4 << 10)->Arg(1 << 20);
