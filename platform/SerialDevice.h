#pragma once

#include <cstdint>
#include <string>

// Serial ports as the program drives them. Handles are file descriptors; -1 means closed.

// Line settings of an opening. parity: 0 none, 1 odd, 2 even, 3 mark, 4 space; stopBits:
// 0 one, 1 one and a half, 2 two (Linux has no one and a half: it is taken as two).
struct SerialLine {
    uint32_t baudRate = 9600;
    uint8_t dataBits = 8;
    uint8_t parity = 0;
    uint8_t stopBits = 0;
    bool hardwareFlow = false;  // CTS/RTS
};

// The termios2 control flags (c_cflag) for a line's framing and hardware flow, without
// speed, receiver and modem-line bits; false when the line cannot take that framing.
bool SerialFramingFlags(const SerialLine &line, uint32_t &flags);

// The modem lines an opening sets. DTR is raised and RTS dropped whether hardware flow is
// on or not: the flow only makes the port wait for CTS before it sends. For a framing the
// line cannot take it names none, as such an opening fails before it touches the port.
struct OpeningModemLines {
    bool raiseDtr = false;
    bool dropRts = false;
};
OpeningModemLines ModemLinesForOpening(const SerialLine &line);

// Opens read-write, exclusive (TIOCEXCL), non-blocking (writes wait through WriteAll of
// platform/DeviceFiles.h, which a stop can end), without becoming the controlling terminal
// and without waiting for carrier, then sets a raw line (no echo, no canonical mode, no
// output processing, XON/XOFF off, modem lines ignored, receiver on) with the given
// speed (any rate, through termios2), framing and hardware flow, and the modem lines of
// ModemLinesForOpening. -1 with errno set when it cannot be opened: EINVAL, before the
// device is touched, for a framing the line cannot take (data bits outside 5-8, an
// unknown parity or stop code); EBUSY when another holder has the port exclusively, also
// for a privileged caller, whom the kernel would let in.
int OpenSerialDevice(const std::string &path, const SerialLine &line);

// Changes only the speed of an open port; every other setting stays. False when the port
// is closed or refuses it.
bool SetSerialSpeed(int fd, uint32_t baudRate);

// The main window's flow-control list: 0 "None", 1 "Xon/Xoff", 2 "RTS", 3 "RTS/XonXoff".
// Sets XON 11 and XOFF 13 (hexadecimal, DC1 and DC3), raises RTS and switches XON/XOFF flow in both
// directions on for positions 1 and 3, off otherwise. Hardware flow and everything else stay.
inline constexpr uint8_t kSerialXonCharacter = 0x11;   // DC1
inline constexpr uint8_t kSerialXoffCharacter = 0x13;  // DC3
bool ApplySerialFlowPosition(int fd, int position);

// Waits until everything written has left the port; false (ECANCELED) when stopFd (-1:
// none) turns readable first.
bool DrainSerial(int fd, int stopFd = -1);
// Throws away what was written and has not left the port yet.
bool DiscardSerialOutput(int fd);
// Ends the exclusive use and closes; sets fd to -1.
void CloseSerialDevice(int &fd);
