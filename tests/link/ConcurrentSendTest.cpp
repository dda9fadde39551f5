// The window thread and the automatic sender both send through the one link: every block
// must arrive whole and on its own.
#include "link/Link.h"
#include "link/StatusText.h"
#include "tests/support/FreshLink.h"
#include "tests/support/LoopbackPrinter.h"
#include "tests/support/PtySerialPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kSenders = 2;
constexpr int kBlocksEach = 40;

// Block number n of sender s: a header naming it, then filler of a size that varies, so
// that blocks of different senders are told apart and any mixing shows.
std::string Block(int sender, int n) {
    std::string block = "<" + std::to_string(sender) + ":" + std::to_string(n) + ">";
    block.append(static_cast<size_t>(1000 + (n * 7919) % 60000), static_cast<char>('a' + sender));
    return block + "</>";
}

std::vector<std::string> AllBlocks() {
    std::vector<std::string> blocks;
    for (int s = 0; s < kSenders; ++s) {
        for (int n = 0; n < kBlocksEach; ++n) {
            blocks.push_back(Block(s, n));
        }
    }
    return blocks;
}

// Every sender sends its blocks in order; false when any send failed.
bool SendFromThreads() {
    std::atomic<bool> allSent{true};
    std::vector<std::thread> senders;
    senders.reserve(kSenders);
    for (int s = 0; s < kSenders; ++s) {
        senders.emplace_back([s, &allSent] {
            for (int n = 0; n < kBlocksEach; ++n) {
                const std::string block = Block(s, n);
                if (!SendToPrinter(reinterpret_cast<const uint8_t *>(block.data()),
                                   static_cast<int32_t>(block.size()))) {
                    allSent = false;
                }
                // The status line is read while the other thread writes it.
                if (StatusText().empty()) {
                    allSent = false;
                }
            }
        });
    }
    for (std::thread &sender : senders) {
        sender.join();
    }
    return allSent;
}

size_t TotalSize(const std::vector<std::string> &blocks) {
    size_t total = 0;
    for (const std::string &block : blocks) {
        total += block.size();
    }
    return total;
}

TEST(ConcurrentSendTest, NetworkBlocksArriveWholeOnePerConnection) {
    FreshLink link;
    LoopbackPrinter printer("127.10.3.1");
    Link().portKind = PortKind::NET;
    Link().panelPrinterIp = printer.ip();
    ASSERT_TRUE(SendFromThreads());
    const std::vector<std::string> expected = AllBlocks();
    ASSERT_TRUE(printer.waitForBytes(TotalSize(expected)));
    CloseAllPorts();
    ASSERT_TRUE(printer.waitForAllEnded());
    std::vector<std::string> received;
    for (size_t i = 0; i < printer.connectionCount(); ++i) {
        received.push_back(printer.connection(i));
    }
    std::vector<std::string> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    std::sort(received.begin(), received.end());
    EXPECT_TRUE(received == sorted) << "blocks were split, mixed or lost";
    EXPECT_EQ(Link().totalSent, static_cast<int32_t>(TotalSize(expected)));
}

TEST(ConcurrentSendTest, SerialBlocksArriveWholeAndUninterleaved) {
    FreshLink link;
    PtySerialPort port(u"COM5");
    Link().portKind = PortKind::COM;
    Link().comName = u"COM5";
    ASSERT_TRUE(SendFromThreads());
    const std::vector<std::string> expected = AllBlocks();
    ASSERT_TRUE(port.waitForBytes(TotalSize(expected)));
    // Cut the stream at each header; each piece must be exactly one of the blocks.
    const std::string stream = port.bytes();
    std::vector<std::string> pieces;
    for (size_t at = 0; at < stream.size();) {
        size_t next = stream.find('<', at + 1);
        while (next != std::string::npos && stream.compare(next, 3, "</>") == 0) {
            next = stream.find('<', next + 1);
        }
        pieces.push_back(stream.substr(at, next == std::string::npos ? next : next - at));
        at = next == std::string::npos ? stream.size() : next;
    }
    std::vector<std::string> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    std::sort(pieces.begin(), pieces.end());
    EXPECT_TRUE(pieces == sorted) << "blocks were split, mixed or lost";
}

}  // namespace
