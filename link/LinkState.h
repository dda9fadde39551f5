#pragma once

#include <cstdint>
#include <string>

// The one printer link of the program and everything known about it.
enum class PortKind : int32_t { LPT = 0, COM = 1, USB = 2, NET = 3 };

inline constexpr int kInvalidHandle = -1;

// Serial parity codes as the communication settings window stores them.
enum class Parity : uint8_t { None = 0, Odd = 1, Even = 2, Mark = 3, Space = 4 };
// Stop-bit codes: one, one and a half (taken as two on Linux), two.
enum class StopBits : uint8_t { One = 0, OneAndHalf = 1, Two = 2 };

struct Timeout {
    int32_t seconds = 1;
    int32_t microseconds = 0;
};

// Addresses are IPv4 in host order here (first octet most significant); ports too.
struct LinkState {
    PortKind portKind = PortKind::NET;
    int parallelHandle = kInvalidHandle;
    int serialHandle = kInvalidHandle;
    int usbHandle = kInvalidHandle;
    int printerSocket = kInvalidHandle;
    int monitorSocket = kInvalidHandle;
    std::u16string lptName = u"LPT1";
    std::u16string comName = u"COM1";
    uint32_t baudRate = 9600;
    uint8_t dataBits = 8;
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;
    bool flowControl = false;
    uint32_t printerIp = 0xC0A87B64;  // 192.168.123.100
    uint16_t printerPort = 9100;
    uint32_t monitorIp = 0xC0A87B64;
    uint16_t monitorPort = 4000;
    bool defaultMonitorIp = true;
    Timeout connectTimeout;
    int32_t totalSent = 0;
    // The main window's printer-IP field; every network opening copies it into printerIp.
    uint32_t panelPrinterIp = 0xC0A87B64;
};

// The program's single link record. It belongs to the link: code outside link/ reads and
// changes it only through the functions of link/Link.h, which take the link's locks
// (link/LinkLocks.h) themselves.
LinkState &Link();
