/*
 * Turns the printer's current settings into the lines of a self-test print, in a fixed order from
 * code page to stored graphics. It only reads the state and returns text, leaving the drawing to
 * the caller. Settings held as table indexes are looked up here, and one outside its table still
 * gets a line, showing the raw value. The number of lines varies, as each stored logo and graphic
 * adds its own.
 */
#include "tools/virtual-printer/render/SelfTestPage.h"

#include <cstdio>

namespace vprinter {

namespace {

// 203 dpi paper: eight dots a millimetre.
constexpr int kDotsPerMm = 8;

// Cuts the result at 159 characters, so text of unbounded length is joined on with + instead. The
// values pass through C varargs: a std::string must go in as c_str().
std::string Format(const char *format, auto... values) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

std::string Address(const std::array<uint8_t, 4> &a) {
    return Format("%u.%u.%u.%u", a[0], a[1], a[2], a[3]);
}

// Works byte by byte, so a multi-byte character becomes several question marks. Bytes from 0x80 up
// fail one of the two tests whether char is signed or not.
std::string Printable(const std::string &text) {
    std::string out;
    for (char c : text) {
        out += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return out;
}

std::string Indexed(const char *label, int index, const auto &table, const char *unit) {
    if (index >= 0 && static_cast<size_t>(index) < table.size()) {
        return Format("%s: %d%s", label, table[static_cast<size_t>(index)], unit);
    }
    return Format("%s: value %d (unknown)", label, index);
}

}  // namespace

std::vector<std::string> SelfTestLines(const PrinterState &state) {
    std::vector<std::string> lines;
    lines.push_back(Format("Code page: %d%s", state.codePage,
                           state.chineseMode ? ", Chinese double-byte mode on" : ""));
    lines.push_back(Format("Density: %d", state.density));
    if (state.printWidthIndex >= 0 &&
        static_cast<size_t>(state.printWidthIndex) < kPrintWidthMm.size()) {
        const int mm = kPrintWidthMm[static_cast<size_t>(state.printWidthIndex)];
        lines.push_back(Format("Print width: %d mm (%d dots)", mm, mm * kDotsPerMm));
    } else {
        lines.push_back(Format("Print width: value %d (unknown)", state.printWidthIndex));
    }
    lines.push_back(Format("Interface: %s",
                           state.interface == Interface::Usb ? "USB" : "emulated serial port"));
    lines.push_back(Indexed("Serial speed", state.serialSpeedIndex, kSerialSpeeds, " baud"));
    std::string dipBits;
    // Lowest bit first, so switch 1 stands leftmost, the reverse of the hex digits: 0x05 prints as
    // 05 (1-8: 10100000).
    for (int bit = 0; bit < 8; ++bit) {
        dipBits += (state.dipSwitches & (1 << bit)) ? '1' : '0';
    }
    lines.push_back(Format("DIP switches: %02X (1-8: %s)", state.dipSwitches, dipBits.c_str()));
    lines.push_back("Serial number: " +
                    (state.serialNumber.empty() ? "(none)" : Printable(state.serialNumber)));

    const NetworkIdentity &net = state.network;
    lines.push_back(Format("MAC: %02X:%02X:%02X:%02X:%02X:%02X", net.mac[0], net.mac[1], net.mac[2],
                           net.mac[3], net.mac[4], net.mac[5]));
    lines.push_back("IP: " + Address(net.ip) + Format(" port %u", net.tcpPort) +
                    (net.dhcp ? " (DHCP)" : ""));
    lines.push_back("Mask: " + Address(net.mask));
    lines.push_back("Gateway: " + Address(net.gateway));
    lines.push_back("ID: " + Address(net.id));

    lines.push_back(Format("NV logos: %zu", state.nvLogos.size()));
    for (size_t i = 0; i < state.nvLogos.size(); ++i) {
        const NvLogo &logo = state.nvLogos[i];
        // Both sizes are stored in units of eight dots: 6 bytes by 3 bands prints as 48 x 24.
        lines.push_back(
            Format("  %zu: %d x %d dots", i + 1, logo.widthBytes * 8, logo.heightBands * 8));
    }
    lines.push_back(Format("NV graphics: %zu", state.nvGraphics.size()));
    for (const auto &[key, graphic] : state.nvGraphics) {
        // The key is shown in hex too, since different unprintable bytes all look like a question
        // mark: 01 41 prints as ?A (01 41).
        const std::string kc1 = Printable(std::string(1, static_cast<char>(key.first)));
        const std::string kc2 = Printable(std::string(1, static_cast<char>(key.second)));
        lines.push_back(Format("  %s%s (%02X %02X): %d x %d dots", kc1.c_str(), kc2.c_str(),
                               key.first, key.second, graphic.widthDots, graphic.heightDots));
    }
    return lines;
}

}  // namespace vprinter
