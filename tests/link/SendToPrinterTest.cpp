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

namespace {

// What the printer end of a link received so far.
class Endpoint {
  public:
    virtual ~Endpoint() = default;
    virtual bool waitFor(size_t count) = 0;
    virtual std::string received() = 0;
};

class NetEndpoint : public Endpoint {
  public:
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
    explicit UsbEndpoint(const std::string &folder) : printers_(folder) {
        printers_.add("lp0");
        Link().portKind = PortKind::USB;
    }
    bool waitFor(size_t count) override { return printers_.contents("lp0").size() >= count; }
    std::string received() override { return printers_.contents("lp0"); }

  private:
    StandInUsbPrinters printers_;
};

struct LinkCase {
    const char *name;
    std::function<std::unique_ptr<Endpoint>(const std::string &folder, int test)> make;
    std::u16string english;  // the success text before the counter line
    std::u16string chinese;
};

void PrintTo(const LinkCase &link, std::ostream *out) {
    *out << link.name;
}

const LinkCase kLinks[] = {
    {"Net",
     [](const std::string &, int test) {
         return std::make_unique<NetEndpoint>("127.10.1." + std::to_string(test));
     },
     u"Network send data successfully", u"NET:发送数据成功!"},
    {"Com", [](const std::string &, int) { return std::make_unique<ComEndpoint>(); },
     u"COM3 has been sent the data,if the printer is no action,please detect connection!",
     u"COM3数据已发送!如打印机未动作,请检测连接是否无误！"},
    {"Lpt", [](const std::string &folder, int) { return std::make_unique<LptEndpoint>(folder); },
     u"LPT2 send data successfully!", u"LPT2发送数据成功!"},
    {"Usb", [](const std::string &folder, int) { return std::make_unique<UsbEndpoint>(folder); },
     u"USB：send data successfully!", u"USB：发送数据成功!"},
};

class SendToPrinterTest : public ::testing::TestWithParam<LinkCase> {
  protected:
    std::unique_ptr<Endpoint> endpoint(int test) {
        return GetParam().make(link_.folder().path(), test);
    }
    FreshLink link_;
};

bool Send(const std::string &block) {
    return SendToPrinter(reinterpret_cast<const uint8_t *>(block.data()),
                         static_cast<int32_t>(block.size()));
}

TEST_P(SendToPrinterTest, TotalsAccumulateInEnglish) {
    auto printer = endpoint(1);
    // Line ends and flow-control bytes pass unchanged: the link is raw.
    const std::string first("AB\n\r\x11\x13\x00\x1b@Z", 10);
    ASSERT_TRUE(Send(first));
    EXPECT_EQ(StatusText(),
              GetParam().english + u" current sended:10 bytes,total sended:10 bytes ");
    ASSERT_TRUE(Send("12345"));
    EXPECT_EQ(StatusText(), GetParam().english + u" current sended:5 bytes,total sended:15 bytes ");
    ASSERT_TRUE(printer->waitFor(15));
    EXPECT_EQ(printer->received(), first + "12345");
    EXPECT_EQ(Link().totalSent, 15);
}

TEST_P(SendToPrinterTest, TotalsAccumulateInChinese) {
    auto printer = endpoint(2);
    IsChinese = true;
    ASSERT_TRUE(Send("0123456789"));
    EXPECT_EQ(StatusText(), GetParam().chinese + u" 本次发送发送数据:10字节,总计发送数据:10字节 ");
    ASSERT_TRUE(Send("abcde"));
    EXPECT_EQ(StatusText(), GetParam().chinese + u" 本次发送发送数据:5字节,总计发送数据:15字节 ");
    ASSERT_TRUE(printer->waitFor(15));
    EXPECT_EQ(printer->received(), "0123456789abcde");
}

TEST_P(SendToPrinterTest, EmptyBlockSucceedsWithZeroThisTime) {
    auto printer = endpoint(3);
    Link().totalSent = 7;
    ASSERT_TRUE(SendToPrinter(nullptr, 0));
    EXPECT_EQ(StatusText(), GetParam().english + u" current sended:0 bytes,total sended:7 bytes ");
    EXPECT_EQ(printer->received(), "");
}

TEST_P(SendToPrinterTest, NegativeLengthIsRefusedWithoutWriting) {
    auto printer = endpoint(4);
    const uint8_t byte = 0x41;
    EXPECT_FALSE(SendToPrinter(&byte, -1));
    EXPECT_EQ(Link().totalSent, 0);
    EXPECT_EQ(printer->received(), "");
}

TEST_P(SendToPrinterTest, WaitCursorIsShownAndRestoredOnce) {
    auto printer = endpoint(5);
    std::string calls;
    SetWaitCursorHook({[&] { calls += "show;"; }, [&] { calls += "restore;"; }});
    ASSERT_TRUE(Send("x"));
    EXPECT_EQ(calls, "show;restore;");
}

INSTANTIATE_TEST_SUITE_P(EachLink, SendToPrinterTest, ::testing::ValuesIn(kLinks),
                         [](const auto &info) { return std::string(info.param.name); });

// The USB case spelt out with its numbers.
TEST(SendToPrinterUsbTest, ThreeBytesAfterSevenGiveTheEnglishCounterLine) {
    FreshLink link;
    UsbEndpoint printer(link.folder().path());
    Link().totalSent = 7;
    ASSERT_TRUE(Send("abc"));
    EXPECT_EQ(StatusText(),
              u"USB：send data successfully! current sended:3 bytes,total sended:10 bytes ");
}

}  // namespace
