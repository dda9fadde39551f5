#pragma once

#include <string>
#include <thread>

#include "tools/virtual-printer/VirtualPrinter.h"

namespace vprinter {

// A virtual printer serving from a thread of its own, for tests that use it as their
// printer:
//
//   vprinter::Options options;
//   options.bindAddress = "127.20.7.1";  // the test's own loopback address
//   options.printPort = 0;               // any free port; printer->printPort() tells
//   options.keepInMemory = true;
//   vprinter::PrinterThread printer(options);
//   ASSERT_EQ(printer.error(), "");
//   ... send ...
//   ASSERT_TRUE(printer->WaitForReceived(vprinter::kPrintStream, n, std::chrono::seconds(20)));
//   EXPECT_EQ(printer->Captured(vprinter::kPrintStream), expected);
//
// The destructor stops it and waits for the thread.
class PrinterThread {
  public:
    explicit PrinterThread(Options options, std::unique_ptr<PrintSink> sink = nullptr);
    ~PrinterThread();
    PrinterThread(const PrinterThread &) = delete;
    PrinterThread &operator=(const PrinterThread &) = delete;

    // Empty when every transport opened; otherwise the reason, and no thread runs.
    const std::string &error() const { return error_; }
    // Stops serving; every stream is flushed and every transport closed.
    void Stop();

    VirtualPrinter &operator*() { return printer_; }
    VirtualPrinter *operator->() { return &printer_; }

  private:
    VirtualPrinter printer_;
    std::string error_;
    std::thread thread_;
};

}  // namespace vprinter
