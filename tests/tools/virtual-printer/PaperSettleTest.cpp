// Bytes count as settled only once the receipts they finished are written: a paper that
// writes in the background holds back those waiting for the bytes until it says so.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "tests/tools/virtual-printer/VprinterTestSupport.h"
#include "tools/virtual-printer/Bytes.h"
#include "tools/virtual-printer/PrinterThread.h"

namespace vprinter::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 20s;  // an upper bound for a loaded machine, not a timing check

// Paper whose writing the test finishes: until then WhenWritten keeps what it is told to
// call, afterwards it calls at once.
class HeldPaper : public RecordingSink {
  public:
    void Cut() override {
        const std::lock_guard lock(mutex_);
        ++cuts_;
        changed_.notify_all();
    }
    void WhenWritten(std::function<void()> done) override {
        std::unique_lock lock(mutex_);
        if (!writing_) {
            lock.unlock();
            done();
            return;
        }
        held_.push_back(std::move(done));
        changed_.notify_all();
    }
    // Until the paper has cut that many receipts and been asked to say when they are written.
    bool WaitForCuts(int cuts) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kPatience, [&] { return cuts_ >= cuts && !held_.empty(); });
    }
    void FinishWriting() {
        std::vector<std::function<void()>> held;
        {
            const std::lock_guard lock(mutex_);
            writing_ = false;
            held.swap(held_);
        }
        for (const auto &done : held) {
            done();
        }
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int cuts_ = 0;
    bool writing_ = true;
    std::vector<std::function<void()>> held_;
};

TEST(PaperSettleTest, BytesSettleOnlyOnceThePaperHasWrittenWhatTheyPrinted) {
    auto paper = std::make_unique<HeldPaper>();
    HeldPaper &held = *paper;
    Options options;
    options.bindAddress = "127.20.11.1";
    options.printPort = 0;
    options.statusPort = kPortOff;
    options.discoveryPort = kPortOff;
    PrinterThread printer(options, std::move(paper));
    ASSERT_EQ(printer.error(), "");

    // Three receipts in one send.
    const std::vector<uint8_t> receipts =
        Concat({Hex("41 0A 1D 56 00"), Hex("42 0A 1D 56 00"), Hex("43 0A 1D 56 00")});
    const int fd = ConnectAndSend(options.bindAddress, printer->printPort(), AsText(receipts));
    ASSERT_GE(fd, 0);

    // Interpreted and drawn, but not settled while the paper still writes.
    ASSERT_TRUE(held.WaitForCuts(3));
    EXPECT_FALSE(printer->WaitForReceived(kPrintStream, receipts.size(), 0ms));
    held.FinishWriting();
    EXPECT_TRUE(printer->WaitForReceived(kPrintStream, receipts.size(), kPatience));
    close(fd);
}

}  // namespace
}  // namespace vprinter::test
