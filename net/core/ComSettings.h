#pragma once

#include <string_view>

#include "link/LinkState.h"

// The computer-side serial framing and network time-out edited by the communication
// settings window, as positions of its lists: data bits "4" to "8", parity "None" to
// "SPACE", stop bits "1", "1.5", "2", time-out "1s" to "30s".
inline constexpr int kFewestDataBits = 4;
inline constexpr int kMostDataBits = 8;
inline constexpr std::u16string_view kParityLines[] = {u"None", u"ODD", u"EVEN", u"MARK", u"SPACE"};
inline constexpr std::u16string_view kStopBitsLines[] = {u"1", u"1.5", u"2"};
inline constexpr int kShortestTimeout = 1;
inline constexpr int kLongestTimeout = 30;

struct ComSelection {
    int dataBits = 4;
    int parity = 0;
    int stopBits = 0;
    int timeout = 0;
};

ComSelection SelectionFromLink(const LinkState &link);
// Stop bits are taken from the text the list shows: "1.5" and "2", anything else one.
StopBits StopBitsFromText(std::u16string_view shown);
// Data bits, parity and time-out from the positions, stop bits from the text shown.
void ApplySelection(LinkState &link, const ComSelection &selection,
                    std::u16string_view stopBitsShown);

// Closes the serial port and the printer socket, so that the next send opens them with the
// settings chosen now.
void CloseSerialAndPrinterSocket();
