#pragma once

#include "tests/cli/CliProcess.h"
#include "tests/support/TempFolder.h"
#include "tools/virtual-printer/PrinterThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// A korvex-cli test: its own settings folder (every run gets --settings it) and, when
// started, a virtual printer of its own on a loopback address, whose bytes are compared
// with the blocks the windows send.
class CliTest : public ::testing::Test {
  protected:
    // The status and configuration port 4000 only when asked for.
    void StartPrinter(const std::string &address, bool statusPort = false,
                      const std::vector<std::string> &controlLines = {}) {
        vprinter::Options options;
        options.bindAddress = address;
        if (!statusPort) {
            options.statusPort = vprinter::kPortOff;
        }
        options.discoveryPort = vprinter::kPortOff;
        options.keepInMemory = true;
        printer_ = std::make_unique<vprinter::PrinterThread>(options);
        ASSERT_EQ(printer_->error(), "");
        address_ = address;
        for (const std::string &line : controlLines) {
            ASSERT_EQ((*printer_)->Control(line).reply.rfind("ok", 0), 0u) << line;
        }
    }

    // A run with this test's settings folder and, when a printer runs, its address.
    CliResult Cli(std::vector<std::string> arguments, const std::string &input = "",
                  const std::vector<std::string> &environment = {}) {
        std::vector<std::string> all = {"--settings", folder_.path()};
        if (!address_.empty()) {
            all.insert(all.end(), {"--ip", address_});
        }
        all.insert(all.end(), arguments.begin(), arguments.end());
        return RunCli(all, input, environment);
    }

    // What the printer received once it has at least count bytes.
    std::vector<uint8_t> Received(size_t count) {
        EXPECT_TRUE((*printer_)->WaitForReceived(vprinter::kPrintStream, count, kPatience))
            << "fewer than " << count << " bytes arrived";
        return (*printer_)->Captured(vprinter::kPrintStream);
    }

    std::vector<std::string> LogLines() { return (*printer_)->LogLines(vprinter::kPrintStream); }

    void WriteSettings(const std::string &text) {
        std::ofstream(folder_.file("Printer.ini")) << text;
    }
    std::string Settings() const {
        std::ifstream in(folder_.file("Printer.ini"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    static constexpr auto kPatience = std::chrono::seconds(60);

    TempFolder folder_;
    std::string address_;
    std::unique_ptr<vprinter::PrinterThread> printer_;
};
