#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vprinter {

// Print widths of the print-width command, by its value byte.
inline constexpr std::array<int, 8> kPrintWidthMm = {72, 76, 80, 48, 52, 56, 64, 68};
// Serial speeds of the serial-speed command, by its value byte.
inline constexpr std::array<int, 4> kSerialSpeeds = {9600, 19200, 38400, 115200};

enum class Interface : uint8_t { Usb = 0, EmulatedSerial = 1 };

// One image of the last FS q (or the GS * image): (widthBytes x 8) columns, heightBands x 8
// rows, stored as column bands: per column, heightBands bytes top to bottom, most
// significant bit on top.
struct NvLogo {
    int widthBytes = 0;
    int heightBands = 0;
    std::vector<uint8_t> columnBands;
};

// A GS 8 L / GS ( L graphic: widthDots x heightDots, row after row,
// (widthDots + 7) / 8 bytes a row, most significant bit first.
struct NvGraphic {
    int widthDots = 0;
    int heightDots = 0;
    std::vector<uint8_t> rows;
};

// Offset of the black-mark cut position or print start (GS ( F): direction 0 is the
// paper-feed direction, 1 against it; value in motor units as received.
struct MarkOffset {
    int direction = 0;
    int value = 0;
    bool set = false;
};

struct NetworkIdentity {
    std::array<uint8_t, 6> mac = {0x02, 0x4B, 0x56, 0x00, 0x00, 0x01};  // locally administered
    std::array<uint8_t, 4> ip = {127, 0, 0, 1};
    std::array<uint8_t, 4> mask = {255, 0, 0, 0};
    std::array<uint8_t, 4> gateway = {127, 0, 0, 1};
    uint16_t tcpPort = 9100;
    bool dhcp = false;
    std::array<uint8_t, 4> id = {0, 0, 0, 0};  // the set-ID command's four bytes
};

struct WifiSettings {
    int securityType = 6;  // index into the security-type list; 0xFF when none was chosen
    std::string ssid;
    std::string passPhrase;
    std::string lastAtCommand;  // text of the last AT pass-through to the Wi-Fi module
};

// What the status replies report; set by options and the control interface.
struct StatusConditions {
    bool paperOut = false;
    bool paperNearEnd = false;
    bool coverOpen = false;
    bool drawerOpen = false;
    bool offline = false;
    bool feedButton = false;
    bool recoverableError = false;    // errors that clear by themselves
    bool unrecoverableError = false;  // errors that need a power cycle
    bool cutterError = false;
};

// Everything the printer keeps between commands that a technician would want to see.
struct PrinterState {
    // Printer code-table number (ESC t n, or the low byte of the code-page command) and
    // whether the double-byte Chinese mode (FS &, left by FS .) is on.
    int codePage = 3;  // PC860
    bool chineseMode = false;
    int density = 5;          // 1 to 8
    int printWidthIndex = 0;  // index into kPrintWidthMm; other values kept as received
    Interface interface = Interface::Usb;
    int serialSpeedIndex = 1;  // index into kSerialSpeeds; other values kept as received
    bool beeper = false;
    uint8_t dipSwitches = 0;

    bool blackMark = false;
    int blackMarkMaxLength = 0;   // units of 1/8 mm as received
    int blackMarkWidthLimit = 0;  // units of 1/8 mm as received
    MarkOffset cutPosition;
    MarkOffset printStart;
    int sensitivity = 12;      // first sensitivity value
    int sensitivityHigh = 12;  // second ("SensH") value

    bool removeTopBlank = false;
    int blankLineCompression = 0;    // percent
    int lineSpacingCompression = 0;  // percent
    int barcodeHeightCompression = 0;

    std::string bluetoothName = "Gavomelk63";
    std::string bluetoothPin = "704938";
    std::string bluetoothUserCommand;

    std::string serialNumber;
    NetworkIdentity network;
    WifiSettings wifi;

    std::vector<NvLogo> nvLogos;
    // The GS * bit image, in working memory: replaced by the next GS *, lost at ESC @.
    std::optional<NvLogo> downloadedImage;
    std::map<std::pair<uint8_t, uint8_t>, NvGraphic> nvGraphics;  // by (kc1, kc2)

    int qrModuleSize = 3;
    char qrEcc = 'L';
    std::string qrData;  // the stored bytes as received (the program sends the ANSI code page)

    int fullCuts = 0;
    int partialCuts = 0;
    int drawerPulses = 0;
    int selfTests = 0;

    StatusConditions status;
    // The status port accepts connections and reads requests but never answers.
    bool silentStatusPort = false;
    // Raw bytes that answer the status request instead of the conditions, as any printer
    // might send them: a zero word, top bits, a short reply. Empty: from the conditions.
    std::vector<uint8_t> statusBytesOverride;
    // The status port's answers go out this long after their request.
    int statusDelayMilliseconds = 0;
};

}  // namespace vprinter
