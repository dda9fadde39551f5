/*
 * Turns data bits and time-out into list positions by subtracting the lowest offered value, and
 * back by adding it.
 */
#include "net/core/ComSettings.h"

#include "link/Link.h"

ComSelection SelectionFromLink(const LinkState &link) {
    // Nothing is clamped: 8 data bits give position 4, a 30-second time-out position 29.
    return {link.dataBits - kFewestDataBits, static_cast<int>(link.parity),
            static_cast<int>(link.stopBits), link.connectTimeout.seconds - kShortestTimeout};
}

StopBits StopBitsFromText(std::u16string_view shown) {
    if (shown == u"1.5") {
        return StopBits::OneAndHalf;
    }
    if (shown == u"2") {
        return StopBits::Two;
    }
    return StopBits::One;
}

void ApplySelection(LinkState &link, const ComSelection &selection,
                    std::u16string_view stopBitsShown) {
    link.dataBits = static_cast<uint8_t>(selection.dataBits + kFewestDataBits);
    // The position is cast unchecked, so the parity list must keep the order of the enumerators.
    link.parity = static_cast<Parity>(selection.parity);
    link.stopBits = StopBitsFromText(stopBitsShown);
    link.connectTimeout = Timeout{selection.timeout + kShortestTimeout, 0};
}

void CloseSerialAndPrinterSocket() {
    ClosePort(PortKind::COM);
    ClosePort(PortKind::NET);
}
