/*
 * Runs the check made before addresses are saved to a printer over a table of IP address, mask and
 * gateway, and then compares the texts that explain a refusal. The check yields a single
 * SaveRefusal, with None for acceptable values; the text is built from that reason and the same
 * three addresses. The language of the text depends on the global IsChinese, which the second
 * fixture resets after its test.
 */
#include "net/core/SaveAddressCheck.h"

#include "link/StatusText.h"
#include "link/Conversions.h"

#include <gtest/gtest.h>

namespace {

struct CheckCase {
    const char *name;
    uint32_t ip;
    uint32_t mask;
    uint32_t gateway;
    // One reason is reported even if several apply: with 0, 0, 0 the mask is unusable too, yet
    // UnspecifiedIp is expected, so the address is judged before the mask.
    SaveRefusal expected;
};

void PrintTo(const CheckCase &c, std::ostream *os) {
    *os << c.name;
}

class SaveCheckTable : public ::testing::TestWithParam<CheckCase> {};

TEST_P(SaveCheckTable, RefusesWhatWouldLeaveThePrinterUnreachable) {
    EXPECT_EQ(CheckSaveAddresses(GetParam().ip, GetParam().mask, GetParam().gateway),
              GetParam().expected);
}

constexpr uint32_t kMask24 = 0xFFFFFF00;

INSTANTIATE_TEST_SUITE_P(
    Addresses, SaveCheckTable,
    ::testing::Values(
        CheckCase{"Plausible", 0xC0A87B64, kMask24, 0xC0A87B01, SaveRefusal::None},
        CheckCase{"GatewayIsThePrinter", 0xC0A87B64, kMask24, 0xC0A87B64, SaveRefusal::None},
        CheckCase{"WholeClassA", 0x0A000007, 0xFF000000, 0x0A000001, SaveRefusal::None},
        CheckCase{"PointToPoint31", 0xC0A87B65, 0xFFFFFFFE, 0xC0A87B64, SaveRefusal::None},
        CheckCase{"HostRoute32", 0xC0A87BFF, 0xFFFFFFFF, 0xC0A87BFF, SaveRefusal::None},
        CheckCase{"FreshWindow", 0, 0, 0, SaveRefusal::UnspecifiedIp},
        CheckCase{"UnspecifiedIp", 0, kMask24, 0xC0A87B01, SaveRefusal::UnspecifiedIp},
        CheckCase{"Loopback", 0x7F000001, 0xFF000000, 0x7F000001, SaveRefusal::LoopbackIp},
        CheckCase{"LoopbackElsewhere", 0x7F700005, kMask24, 0x7F700001, SaveRefusal::LoopbackIp},
        CheckCase{"MulticastLow", 0xE0000001, kMask24, 0xE0000002, SaveRefusal::MulticastIp},
        CheckCase{"MulticastHigh", 0xEFFFFFFA, kMask24, 0xEFFFFF01, SaveRefusal::MulticastIp},
        CheckCase{"LimitedBroadcast", 0xFFFFFFFF, kMask24, 0xFFFFFF01, SaveRefusal::BroadcastIp},
        CheckCase{"SubnetBroadcast", 0xC0A87BFF, kMask24, 0xC0A87B01, SaveRefusal::BroadcastIp},
        CheckCase{"SubnetBroadcast16", 0xAC10FFFF, 0xFFFF0000, 0xAC100001,
                  SaveRefusal::BroadcastIp},
        CheckCase{"MaskWithAGap", 0xC0A87B64, 0xFFFF00FF, 0xC0A87B01,
                  SaveRefusal::MaskNotContiguous},
        CheckCase{"MaskNotFromTheTop", 0xC0A87B64, 0x00FFFFFF, 0xC0A87B01,
                  SaveRefusal::MaskNotContiguous},
        CheckCase{"NoMask", 0xC0A87B64, 0, 0xC0A87B01, SaveRefusal::MaskNotContiguous},
        CheckCase{"GatewayInAnotherSubnet", 0xC0A87B64, kMask24, 0xC0A87C01,
                  SaveRefusal::GatewayOutsideSubnet},
        CheckCase{"NoGateway", 0xC0A87B64, kMask24, 0, SaveRefusal::GatewayOutsideSubnet}),
    [](const auto &info) { return std::string(info.param.name); });

class SaveRefusalTexts : public ::testing::Test {
  protected:
    // IsChinese is global and would otherwise stay set for later tests in the same process. The
    // destructor runs even if a check in the test has failed.
    ~SaveRefusalTexts() override { IsChinese = false; }
};

TEST_F(SaveRefusalTexts, NameTheAddressInBothLanguages) {
    EXPECT_EQ(
        ToUtf8(SaveRefusalText(SaveRefusal::GatewayOutsideSubnet, 0xC0A87B64, kMask24, 0xC0A87C01)),
        "The gateway 192.168.124.1 is not in the printer's subnet "
        "192.168.123.0/255.255.255.0; nothing was sent!");
    EXPECT_EQ(ToUtf8(SaveRefusalText(SaveRefusal::UnspecifiedIp, 0, 0, 0)),
              "The IP address 0.0.0.0 cannot be given to a printer (it could not be reached any "
              "more); nothing was sent!");
    // Switched only after the English checks, because the texts below are expected in Chinese.
    IsChinese = true;
    EXPECT_EQ(ToUtf8(SaveRefusalText(SaveRefusal::BroadcastIp, 0xC0A87BFF, kMask24, 0)),
              "192.168.123.255是广播地址，不能设给打印机，未发送！");
    // The address 1 and the gateway 0 are fillers here, as this text mentions the mask alone.
    EXPECT_EQ(ToUtf8(SaveRefusalText(SaveRefusal::MaskNotContiguous, 1, 0xFFFF00FF, 0)),
              "子网掩码255.255.0.255无效（前面须是连续的1，后面是0），未发送！");
}

}  // namespace
