/*
 * Fills a printer state with settings and stored pictures and compares the complete list of
 * self-test lines, so a changed wording, order or number of lines fails the test.
 */
#include "tools/virtual-printer/render/SelfTestPage.h"

#include <gtest/gtest.h>

namespace {

TEST(SelfTestPage, ListsTheSettingsAndStoredPictures) {
    vprinter::PrinterState state;
    state.codePage = 255;
    state.chineseMode = true;
    state.density = 8;
    state.printWidthIndex = 3;
    state.interface = vprinter::Interface::EmulatedSerial;
    // Index 9 stands for no known speed, so the line shows the raw value and "unknown".
    state.serialSpeedIndex = 9;
    state.dipSwitches = 0x81;
    // The literal is split because a hex escape takes in the digits after it; the control byte
    // 0x01 is listed as "?".
    state.serialNumber =
        "SN\x01"
        "00042";
    state.network.mac = {0x02, 0x00, 0x5E, 0x10, 0xAB, 0xCD};
    state.network.ip = {127, 70, 0, 9};
    state.network.mask = {255, 255, 0, 0};
    state.network.gateway = {127, 70, 0, 1};
    state.network.tcpPort = 9101;
    state.network.dhcp = true;
    state.network.id = {1, 2, 3, 4};
    state.nvLogos.resize(2);
    // Logo sizes count in eights: 13 bytes x 8 = 104 dots wide, 7 bands x 8 = 56 dots high.
    state.nvLogos[0].widthBytes = 13;
    state.nvLogos[0].heightBands = 7;
    state.nvLogos[1].widthBytes = 1;
    state.nvLogos[1].heightBands = 1;
    state.nvGraphics[{0x30, 0x30}] = vprinter::NvGraphic{104, 50, {}};

    const std::vector<std::string> expected = {
        "Code page: 255, Chinese double-byte mode on",
        "Density: 8",
        "Print width: 48 mm (384 dots)",
        "Interface: emulated serial port",
        "Serial speed: value 9 (unknown)",
        "DIP switches: 81 (1-8: 10000001)",
        "Serial number: SN?00042",
        "MAC: 02:00:5E:10:AB:CD",
        "IP: 127.70.0.9 port 9101 (DHCP)",
        "Mask: 255.255.0.0",
        "Gateway: 127.70.0.1",
        "ID: 1.2.3.4",
        "NV logos: 2",
        "  1: 104 x 56 dots",
        "  2: 8 x 8 dots",
        "NV graphics: 1",
        "  00 (30 30): 104 x 50 dots",
    };
    EXPECT_EQ(vprinter::SelfTestLines(state), expected);
}

}  // namespace
