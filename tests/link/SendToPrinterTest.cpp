// One block after another over each kind of link, to a real endpoint: what arrives, the
// outcome texts and the running total.
#include "link/Link.h"
#include "link/StatusText.h"
#include "tests/support/FreshLink.h"
#include "tests/support/LoopbackPrinter.h"
#include "tests/support/PtySerialPort.h"
#include "tests/support/StandInDevices.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the printer end of a link received so far.
class Endpoint {
  public:
    // Tests own an endpoint through a pointer to this base, so the destructor must be virtual for
    // the printer, port or folder member of the derived class to be released.
    virtual ~Endpoint() = default;
    // True once at least count bytes have arrived. More than count also passes, so tests compare
    // received() afterwards.
    virtual bool waitFor(size_t count) = 0;
    virtual std::string received() = 0;
};

class NetEndpoint : public Endpoint {
  public:
    // The member printer_ is built before this body runs, so its address can be copied into the
    // link settings here. Like the other endpoints, this one writes to the shared Link(), so the
    // latest endpoint made decides where SendToPrinter sends.
    explicit NetEndpoint(const std::string &address) : printer_(address) {
        Link().portKind = PortKind::NET;
        Link().panelPrinterIp = printer_.ip();
    }
    bool waitFor(size_t count) override { return printer_.waitForBytes(count); }
    std::string received() override { return printer_.bytes(); }

  private:
    LoopbackPrinter printer_;
};

class ComEndpoint : public Endpoint {
  public:
    // The port is registered under the same name that the settings select. If the two differed,
    // the send would not reach this port.
    ComEndpoint() : port_(u"COM3") {
        Link().portKind = PortKind::COM;
        Link().comName = u"COM3";
    }
    bool waitFor(size_t count) override { return port_.waitForBytes(count); }
    std::string received() override { return port_.bytes(); }

  private:
    PtySerialPort port_;
};

class LptEndpoint : public Endpoint {
  public:
    explicit LptEndpoint(const std::string &folder) : port_(folder, u"LPT2") {
        Link().portKind = PortKind::LPT;
        Link().lptName = u"LPT2";
    }
    bool waitFor(size_t count) override { return port_.waitForBytes(count); }
    std::string received() override { return port_.bytes(); }

  private:
    FifoParallelPort port_;
};

class UsbEndpoint : public Endpoint {
  public:
    // The printer lp0 has to be added before a send, and both reading methods look at that same
    // name. The settings name only the kind of link here, not a device.
    explicit UsbEndpoint(const std::string &folder) : printers_(folder) {
        printers_.add("lp0");
        Link().portKind = PortKind::USB;
    }
    // This looks once and does not wait, unlike the other endpoints, so false means only that the
    // bytes are not there at this moment.
    bool waitFor(size_t count) override { return printers_.contents("lp0").size() >= count; }
    std::string received() override { return printers_.contents("lp0"); }

  private:
    StandInUsbPrinters printers_;
};

// One kind of link with everything the shared tests need to know about it. The device is described
// by a function rather than an object, so that none exists until a test asks for it.
struct LinkCase {
    const char *name;
    // Needed beside make because the tests ask PortIsOpen about this kind, and because only the
    // network link reports a connecting stage.
    PortKind kind;
    // address: the loopback address of a network printer.
    std::function<std::unique_ptr<Endpoint>(const std::string &folder, const std::string &address)>
        make;
    std::u16string english;  // the success text before the counter line
    std::u16string chinese;
    std::u16string failedEnglish;  // the text of a failed send
    std::u16string failedChinese;
};

// GoogleTest finds this function by argument type and uses it to print the parameter, so a failure
// shows the short name instead of the raw bytes of the row.
void PrintTo(const LinkCase &link, std::ostream *out) {
    *out << link.name;
}

// The table is built when the program starts, before any test runs. All the functions take both
// arguments to share one type, and each uses only the one its link needs, or neither.
const LinkCase kLinks[] = {
    {"Net", PortKind::NET,
     [](const std::string &, const std::string &address) {
         return std::make_unique<NetEndpoint>(address);
     },
     u"Network send data successfully", u"NET:发送数据成功!", u"Network send data failed",
     u"NET:发送数据失败"},
    {"Com", PortKind::COM,
     [](const std::string &, const std::string &) { return std::make_unique<ComEndpoint>(); },
     u"COM3 has been sent the data,if the printer is no action,please detect connection!",
     u"COM3数据已发送!如打印机未动作,请检测连接是否无误！", u"COM3 send data failed!",
     u"COM3发送数据失败！"},
    {"Lpt", PortKind::LPT,
     [](const std::string &folder, const std::string &) {
         return std::make_unique<LptEndpoint>(folder);
     },
     u"LPT2 send data successfully!", u"LPT2发送数据成功!",
     u"LPT2 send data failed!,please detect connection!", u"LPT2数据发送失败!请检测连接是否无误！"},
    {"Usb", PortKind::USB,
     [](const std::string &folder, const std::string &) {
         return std::make_unique<UsbEndpoint>(folder);
     },
     u"USB：send data successfully!", u"USB：发送数据成功!", u"USB：send data failed!",
     u"USB：发送数据失败!"},
};

class SendToPrinterTest : public ::testing::TestWithParam<LinkCase> {
  protected:
    // The caller must keep the result for as long as it sends, since the device goes away with it.
    // As a local of the test it is destroyed before link_, whose folder it may be using.
    std::unique_ptr<Endpoint> endpoint(const std::string &address) {
        return GetParam().make(link_.folder().path(), address);
    }
    FreshLink link_;
};

// The length is passed as a signed 32-bit number, so a block must stay below 2 GiB. No control is
// passed, so these sends are not given one to cancel them by.
bool Send(const std::string &block) {
    return SendToPrinter(reinterpret_cast<const uint8_t *>(block.data()),
                         static_cast<int32_t>(block.size()));
}

// The first block is built with an explicit length of 10 because its seventh byte is zero. Without
// the length the string would end after 6 bytes, and neither the zero nor the three bytes after it
// would be tested.
TEST_P(SendToPrinterTest, TotalsAccumulateInEnglish) {
    auto printer = endpoint("127.10.1.1");
    // Line ends and flow-control bytes pass unchanged: the link is raw.
    const std::string first("AB\n\r\x11\x13\x00\x1b@Z", 10);
    ASSERT_TRUE(Send(first));
    EXPECT_EQ(StatusText(),
              GetParam().english + u" current sended:10 bytes,total sended:10 bytes ");
    // The second send counts 5 bytes for itself and adds them to the earlier 10, which gives the
    // total of 15.
    ASSERT_TRUE(Send("12345"));
    EXPECT_EQ(StatusText(), GetParam().english + u" current sended:5 bytes,total sended:15 bytes ");
    // Success says that the bytes were handed over, not that the other end has read them, so the
    // test waits before it compares.
    ASSERT_TRUE(printer->waitFor(15));
    EXPECT_EQ(printer->received(), first + "12345");
    EXPECT_EQ(Link().totalSent, 15);
}

TEST_P(SendToPrinterTest, TotalsAccumulateInChinese) {
    auto printer = endpoint("127.10.1.2");
    // The language is read when the outcome text is made, so it can be switched after the endpoint
    // exists. The counter line changes language together with the text before it.
    IsChinese = true;
    ASSERT_TRUE(Send("0123456789"));
    EXPECT_EQ(StatusText(), GetParam().chinese + u" 本次发送发送数据:10字节,总计发送数据:10字节 ");
    ASSERT_TRUE(Send("abcde"));
    EXPECT_EQ(StatusText(), GetParam().chinese + u" 本次发送发送数据:5字节,总计发送数据:15字节 ");
    ASSERT_TRUE(printer->waitFor(15));
    EXPECT_EQ(printer->received(), "0123456789abcde");
}

TEST_P(SendToPrinterTest, EmptyBlockSucceedsWithZeroThisTime) {
    auto printer = endpoint("127.10.1.3");
    // A total other than zero shows that an empty block leaves the count alone: 7 + 0 stays 7. The
    // null pointer is accepted because the length is 0.
    Link().totalSent = 7;
    ASSERT_TRUE(SendToPrinter(nullptr, 0));
    EXPECT_EQ(StatusText(), GetParam().english + u" current sended:0 bytes,total sended:7 bytes ");
    EXPECT_EQ(printer->received(), "");
}

TEST_P(SendToPrinterTest, NegativeLengthIsRefusedWithoutWriting) {
    auto printer = endpoint("127.10.1.4");
    const uint8_t byte = 0x41;
    // The pointer is valid here, so the refusal comes from the length alone.
    EXPECT_FALSE(SendToPrinter(&byte, -1));
    EXPECT_EQ(Link().totalSent, 0);
    EXPECT_EQ(printer->received(), "");
}

// A block of many pieces, cancelled once its first piece went: the rest is not sent, the
// link is closed, nothing is counted, and the control stays cancelled.
TEST_P(SendToPrinterTest, CancelStopsTheBlockAtAPieceAndClosesTheLink) {
    auto printer = endpoint("127.115.3.1");
    const std::string block(256 * 1024, 'x');
    SendControl control;
    std::vector<SendProgress> reports;
    // The callback runs during the send and cancels from inside it, so Cancel() must work while
    // SendToPrinter is still in progress.
    control.onProgress = [&](const SendProgress &progress) {
        reports.push_back(progress);
        // The report with 0 bytes is passed over. Cancelling there would stop the block before its
        // first piece, and the test would no longer cover a stop in the middle.
        if (progress.stage == SendProgress::Stage::Sending && progress.sent > 0) {
            control.Cancel();
        }
    };
    EXPECT_FALSE(SendToPrinter(reinterpret_cast<const uint8_t *>(block.data()),
                               static_cast<int32_t>(block.size()), &control));
    EXPECT_EQ(StatusText(), GetParam().failedEnglish + u" (cancelled)");
    EXPECT_FALSE(PortIsOpen(GetParam().kind));
    EXPECT_EQ(LinkSettings().totalSent, 0);
    // This must end the test when it fails, because calling back() on an empty vector is
    // undefined.
    ASSERT_FALSE(reports.empty());
    EXPECT_LT(reports.back().sent, int64_t(block.size()));
    EXPECT_LT(printer->received().size(), block.size());
    EXPECT_FALSE(CurrentSendProgress().has_value());

    // Every later send with the control fails at once, without opening the link.
    reports.clear();
    // The language changes between the two sends, so one test checks the cancelled form of both
    // failure texts.
    IsChinese = true;
    EXPECT_FALSE(SendToPrinter(reinterpret_cast<const uint8_t *>("next"), 4, &control));
    EXPECT_EQ(StatusText(), GetParam().failedChinese + u"（已取消）");
    EXPECT_FALSE(PortIsOpen(GetParam().kind));
    // Not even a connecting report was made, so the cancelled state is noticed before the first
    // attempt.
    EXPECT_TRUE(reports.empty());
}

// The reports of a send: where it connects (the network link), then 0 of the block, then
// the bytes handed over after every piece, up to the whole block.
TEST_P(SendToPrinterTest, ProgressGoesFromNothingToTheWholeBlock) {
    auto printer = endpoint("127.115.3.2");
    const std::string block(100 * 1000, 'p');
    SendControl control;
    std::vector<SendProgress> reports;
    control.onProgress = [&](const SendProgress &progress) { reports.push_back(progress); };
    ASSERT_TRUE(SendToPrinter(reinterpret_cast<const uint8_t *>(block.data()),
                              static_cast<int32_t>(block.size()), &control));
    // Two reports are the least that make reports[first] valid below, where first is 1 for the
    // network link and 0 for the others.
    ASSERT_GE(reports.size(), 2u);
    size_t first = 0;
    if (GetParam().kind == PortKind::NET) {
        EXPECT_EQ(reports[0].stage, SendProgress::Stage::Connecting);
        EXPECT_EQ(reports[0].attempt, 1);
        EXPECT_EQ(reports[0].attempts, 3);
        EXPECT_EQ(reports[0].ip, 0x7F730302u);
        EXPECT_EQ(reports[0].port, 9100);
        first = 1;
    }
    // Starting at -1 lets the first report, with 0 bytes, pass the strict comparison. From there
    // each report must be larger than the one before, so a repeated count fails too.
    int64_t sent = -1;
    for (size_t i = first; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].stage, SendProgress::Stage::Sending);
        EXPECT_EQ(reports[i].total, int64_t(block.size()));
        EXPECT_GT(reports[i].sent, sent);
        sent = reports[i].sent;
    }
    EXPECT_EQ(reports[first].sent, 0);
    EXPECT_EQ(sent, int64_t(block.size()));
    EXPECT_FALSE(control.Progress().has_value());
    ASSERT_TRUE(printer->waitFor(block.size()));
    EXPECT_EQ(printer->received(), block);
}

// The names from the table become part of the test names, so they must be unique and contain only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(EachLink, SendToPrinterTest, ::testing::ValuesIn(kLinks),
                         [](const auto &info) { return std::string(info.param.name); });

// The USB case spelt out with its numbers.
TEST(SendToPrinterUsbTest, ThreeBytesAfterSevenGiveTheEnglishCounterLine) {
    // The link comes first because the endpoint lives in its folder. Destruction runs in reverse,
    // so the endpoint goes before the folder's owner.
    FreshLink link;
    UsbEndpoint printer(link.folder().path());
    Link().totalSent = 7;
    ASSERT_TRUE(Send("abc"));
    EXPECT_EQ(StatusText(),
              u"USB：send data successfully! current sended:3 bytes,total sended:10 bytes ");
}

}  // namespace
