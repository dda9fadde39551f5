#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/virtual-printer/VirtualPrinter.h"

// A network of the test's own for discovery tests: the calling thread (the computer)
// moves into a fresh network namespace, gets bridges with an address on each, and
// virtual printers join them, each in a network namespace of its own (a thread of its
// own that left the computer's namespace) linked to a bridge by a veth pair, with its
// own address and MAC. Nothing outside these namespaces is touched, and they go away
// with the threads; the destructor stops every printer and puts the calling thread back
// into its namespace. Needs root and the ip command.
//
//   PrinterNetwork network;
//   if (!network.error().empty()) GTEST_SKIP() << network.error();
//   network.AddBridge("korvexbr0", 0xC0000201, 24);            // 192.0.2.1/24
//   network.AddPrinters({{"korvexbr0", 0xC000020A, 24, mac}}); // 192.0.2.10/24
//
// Addresses in host order.
class PrinterNetwork {
  public:
    PrinterNetwork();
    ~PrinterNetwork();
    PrinterNetwork(const PrinterNetwork &) = delete;
    PrinterNetwork &operator=(const PrinterNetwork &) = delete;

    // Empty once the computer's namespace is made; otherwise why not (no root, no ip).
    const std::string &error() const { return error_; }

    // A bridge in the computer's namespace with the computer's address on it.
    bool AddBridge(const std::string &name, uint32_t computerAddress, int prefixLength);

    struct Printer {
        std::string bridge;
        uint32_t ip = 0;
        int prefixLength = 24;
        std::array<uint8_t, 6> mac{};
        bool applyAddress = false;
        bool listenOnOwnAddress = false;  // rather than on every address
        bool statusPort = false;          // serves the status port 4000 too
    };
    // Starts the printers at once and returns when every one serves on TCP 9100 and UDP
    // 9000; false (with error() telling) when one did not come up.
    bool AddPrinters(const std::vector<Printer> &printers);

    size_t printerCount() const;
    vprinter::VirtualPrinter &printer(size_t index);

    // A MAC for the index-th printer: 02:4B:56:xx:xx:xx, locally administered.
    static std::array<uint8_t, 6> MacFor(uint32_t index);

  private:
    struct Node;

    int homeNamespace_ = -1;      // the calling thread's namespace before
    int computerNamespace_ = -1;  // the computer's
    std::string error_;
    std::vector<std::unique_ptr<Node>> nodes_;
};
