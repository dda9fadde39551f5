#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/CommandBytes.h"

// The byte blocks and the small rules of the main window, free of any window.

// GS V m: cut; GS V 66 n: feed n and cut.
inline constexpr uint8_t kCutCommand = 'V';
inline constexpr uint8_t kFeedAndCutMode = 66;
// ESC p m t1 t2: drawer kick on pin 2 (m = 0), on 30 and off 255 units of 2 ms.
inline constexpr uint8_t kDrawerCommand = 'p';
inline constexpr uint8_t kDrawerPin2 = 0;
inline constexpr uint8_t kDrawerOnTime = 30;
inline constexpr uint8_t kDrawerOffTime = 255;
// Vendor commands: 1F 1B 1F g prints the self-test page; 1F 1B 02 13 14 BA 77 L stores
// the serial number that follows.
inline constexpr uint8_t kVendorSelfTest = 0x67;
inline constexpr uint8_t kSerialNumberHeader[] = {US, ESC, 0x02, 0x13, 0x14, 0xBA, 0x77};
inline constexpr size_t kSerialNumberMaxLength = 16;
inline constexpr size_t kSerialNumberDigits = 5;

// The repeat count edit takes 0 to this many repeats.
inline constexpr int kMostRepeats = 999999;

// The cut parameter of the auto-send cut block.
inline constexpr uint8_t kAutoSendCutParameter = 1;

// The firmware updater: a program of its own in myTitle/, started with our launch token
// as its only argument.
inline constexpr char kUpdaterProgram[] = "myTitle/Updravo";
inline constexpr char kUpdaterLaunchToken[] = "KORVEXUPDRAVO";
// The updater beside the program, else in the installed data folder
// (<prefix>/share/korvex beside <prefix>/bin), whichever holds an executable file; the
// one beside the program when neither does. Never the working folder: started from a
// downloads folder, that would run whatever lies there under the updater's name.
std::string UpdaterProgramPath(const std::string &executableFolder);

// Cutter test: GS V 66 0, two line feeds, a zero byte.
Block CutterTestBlock();
// Cash drawer test: ESC p 0 30 255, a zero byte.
Block CashDrawerBlock();
// Self test: 1F 1B 1F 67.
Block SelfTestBlock();
// Auto-send with the cut flag: GS V cutParameter, two line feeds.
Block AutoSendCutBlock(uint8_t cutParameter);
// Record number line of the Print command: "No.%d\r\n" as ASCII.
Block RecordNumberBlock(int number);
// Time stamp of the Print command: "\r\n<clock>\r\n" as UTF-16 little-endian.
Block TimeStampBlock(const std::u16string &clock);

// The content of the send panel as printer bytes, from its text already converted to the
// path's code page: with the hexadecimal flag the digits the text holds (nothing when it
// holds none, the bad-hexadecimal message), otherwise the converted text itself.
std::optional<Block> ContentBlock(std::string_view converted, bool hex);

// A serial number the printer accepts: 1 to 16 characters ending in five digits whose
// value is at least 1. Gives the value of the five digits, or nothing when refused.
std::optional<int> SerialNumberValue(const std::u16string &serial);
// Serial-number command for an accepted serial number (its ANSI code page bytes).
Block SerialNumberBlock(const std::u16string &serial);
// The serial number after an accepted one: the five digits plus one, "%05d"; a refused
// one is given back unchanged.
std::u16string NextSerialNumber(const std::u16string &serial);

// The model radio group, by model index.
inline constexpr std::u16string_view kModelNames[] = {u"POS-58", u"POS-76", u"MIRELO",
                                                      u"QUVRA QX-418+"};
// The model index a click on a model button gives: the "QUVRA QX-418+" button counts as
// the MIRELO model.
int ModelIndexForChoice(int choice);

// The flow-control list; the window opens on "RTS".
inline constexpr std::u16string_view kFlowControlLines[] = {u"None", u"Xon/Xoff", u"RTS",
                                                            u"RTS/XonXoff"};
inline constexpr int kFlowControlStartLine = 2;

// The flow flag of the link is on for the list positions "RTS" (2) and "RTS/XonXoff" (3).
bool FlowFlagForPosition(int position);
// Speed by position in the speed list; any other position gives 128000.
uint32_t BaudRateForPosition(int position);
inline constexpr uint32_t kBaudRates[] = {1200,  2400,  4800,   9600,  19200,
                                          38400, 57600, 115200, 128000};

// The clock of the main window: local time as "%Y-%m-%d %H:%M:%S".
std::u16string FormatClockText(std::time_t when);
