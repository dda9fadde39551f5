// Choosing one USB printer among those present: the pin's two forms and the default.
#include "platform/UsbPrinters.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One pin text and what it should parse to; the fields after readable are compared only when that
// is true.
struct PinCase {
    const char *name;
    std::string text;
    bool readable;
    std::string path;
    uint16_t vendorId;
    uint16_t productId;
    std::string serial;
};
void PrintTo(const PinCase &c, std::ostream *out) {
    *out << c.name;
}

class ParseUsbPrinterPinTest : public ::testing::TestWithParam<PinCase> {};

TEST_P(ParseUsbPrinterPinTest, ReadsThePin) {
    const PinCase &c = GetParam();
    const std::optional<UsbPrinterPin> pin = ParseUsbPrinterPin(c.text);
    // Stops the test on a mismatch, so an unexpected pin is not compared with the placeholder
    // fields of a refused case.
    ASSERT_EQ(pin.has_value(), c.readable);
    if (pin) {
        EXPECT_EQ(pin->path, c.path);
        EXPECT_EQ(pin->vendorId, c.vendorId);
        EXPECT_EQ(pin->productId, c.productId);
        EXPECT_EQ(pin->serial, c.serial);
    }
}

// A pin is either an absolute path or vendor:product with an optional serial. Both numbers need
// exactly four hexadecimal digits in either case, so 4b8 and 004b8 are refused. The serial is
// everything after the second colon, which makes "a:b" one serial, but a second colon with nothing
// behind it is an error.
INSTANTIATE_TEST_SUITE_P(
    Pins, ParseUsbPrinterPinTest,
    ::testing::Values(PinCase{"DevicePath", "/dev/usb/lp1", true, "/dev/usb/lp1", 0, 0, ""},
                      PinCase{"VendorAndProduct", "04b8:0E15", true, "", 0x04B8, 0x0E15, ""},
                      PinCase{"WithSerial", "0fe6:811e:X3J-9", true, "", 0x0FE6, 0x811E, "X3J-9"},
                      PinCase{"SerialWithColons", "0fe6:811e:a:b", true, "", 0x0FE6, 0x811E, "a:b"},
                      PinCase{"EmptySerial", "0fe6:811e:", false, "", 0, 0, ""},
                      PinCase{"ShortNumber", "4b8:0e15", false, "", 0, 0, ""},
                      PinCase{"LongNumber", "004b8:0e15", false, "", 0, 0, ""},
                      PinCase{"NotHexadecimal", "04g8:0e15", false, "", 0, 0, ""},
                      PinCase{"ProductMissing", "04b8", false, "", 0, 0, ""},
                      PinCase{"ProductEmpty", "04b8:", false, "", 0, 0, ""},
                      PinCase{"RelativePath", "usb/lp1", false, "", 0, 0, ""},
                      PinCase{"Empty", "", false, "", 0, 0, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// Derives the node path from the name, so lp1 becomes /dev/usb/lp1.
UsbPrinterDevice Printer(const char *name, bool active, uint16_t vendor, uint16_t product,
                         const char *serial) {
    return UsbPrinterDevice{name, std::string("/dev/usb/") + name, active, vendor, product, serial};
}

// The order matters, since the first active match wins. Three printers share vendor and product
// numbers, and the first of them is inactive.
const std::vector<UsbPrinterDevice> kPrinters = {
    Printer("lp0", false, 0x04B8, 0x0E15, "A1"),  // known, but without a node
    Printer("lp1", true, 0x0FE6, 0x811E, "B2"),
    Printer("lp2", true, 0x04B8, 0x0E15, "C3"),
    Printer("lp3", true, 0x04B8, 0x0E15, "D4"),
};

struct ChoiceCase {
    const char *name;
    std::optional<std::string> pin;  // none: no pin
    // None means that no printer may be chosen.
    std::optional<std::string> node;
};
void PrintTo(const ChoiceCase &c, std::ostream *out) {
    *out << c.name;
}

class ChooseUsbPrinterNodeTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseUsbPrinterNodeTest, PicksThePrinter) {
    const ChoiceCase &c = GetParam();
    std::optional<UsbPrinterPin> pin;
    if (c.pin) {
        pin = ParseUsbPrinterPin(*c.pin);
        // A pin that fails to parse must stop the test, or it would be passed on as nullptr and
        // look like a case without a pin.
        ASSERT_TRUE(pin) << *c.pin;
    }
    EXPECT_EQ(ChooseUsbPrinterNode(kPrinters, pin ? &*pin : nullptr), c.node);
}

// For "04b8:0e15", lp0 matches but is inactive, lp1 has other numbers, and lp2 is taken ahead of
// its twin lp3. Adding the serial D4 moves the choice to lp3, while A1 belongs to the inactive lp0
// and gives nothing rather than another printer of that model. A path pin is returned even though
// no printer in the table has it.
INSTANTIATE_TEST_SUITE_P(
    Choices, ChooseUsbPrinterNodeTest,
    ::testing::Values(ChoiceCase{"WithoutPinTheFirstActive", std::nullopt, "/dev/usb/lp1"},
                      ChoiceCase{"NumbersTheFirstActiveOfThem", "04b8:0e15", "/dev/usb/lp2"},
                      ChoiceCase{"SerialPicksAmongTwoAlike", "04b8:0e15:D4", "/dev/usb/lp3"},
                      ChoiceCase{"InactiveOneIsNeverChosen", "04b8:0e15:A1", std::nullopt},
                      ChoiceCase{"NumbersNobodyHas", "1234:5678", std::nullopt},
                      ChoiceCase{"PathIsTakenAsItStands", "/dev/serial/by-id/printer",
                                 "/dev/serial/by-id/printer"}),
    [](const auto &info) { return std::string(info.param.name); });

// With neither printers nor a pin, the answer is empty rather than some default path.
TEST(ChooseUsbPrinterNode, NoPrinterNoChoice) {
    EXPECT_EQ(ChooseUsbPrinterNode({}, nullptr), std::nullopt);
}

}  // namespace
