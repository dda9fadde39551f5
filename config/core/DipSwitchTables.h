#pragma once

#include "config/core/DipSwitches.h"

// The switches of the three DIP windows, top to bottom as the windows show them.

// Six switches and the serial speed; kept as "P80SW".
const DipTable &P80DipTable();
// Seven switches; the characters per line set bit 7 together with the paper. "P76ESW".
const DipTable &P76EDipTable();
// Five switches; "P58SW".
const DipTable &P58DipTable();

// Typed views of the same tables, for the command line.

// The P80 speed list: "9600", "19200", "38400", "115200".
enum class P80Speed : int { B9600 = 0, B19200 = 1, B38400 = 2, B115200 = 3 };

struct P80Switches {
    int cutter = 0;                      // bit 0: "SIM" 0, "Não" 1
    int beep = 0;                        // bit 1: "Não" 0, "SIM" 1
    int paper58 = 0;                     // bit 2: "SIM" 0, "Não" 1
    int chineseMode = 0;                 // bit 3
    int charsPerLine = 0;                // bit 4: "48/64" 0, "42/56" 1
    int cutterWithDrawer = 0;            // bit 5
    P80Speed speed = P80Speed::B115200;  // bits 6 and 7
};
uint8_t PackP80(const P80Switches &switches);
// The speed always comes back as 115200: the window opens showing it whatever was stored.
P80Switches UnpackP80(uint8_t switches);

// The P76E characters-per-line group: 1044 "40/33CPL", 1045 "42/35CPL", 1046 "30/25CPL",
// 1047 "33/27CPL".
enum class P76ECharsPerLine : int { C40_33 = 0, C42_35 = 1, C30_25 = 2, C33_27 = 3 };

struct P76ESwitches {
    int blackMark = 0;                                         // bit 0
    int cutSelect = 0;                                         // bit 1
    int cutMode = 0;                                           // bit 2: "Partial" 0, "Full" 1
    int sigSelect = 0;                                         // bit 3
    int doubleByte = 0;                                        // bit 4: "ON" 0, "OFF" 1
    int paper58 = 0;                                           // bit 6
    P76ECharsPerLine charsPerLine = P76ECharsPerLine::C42_35;  // bit 7, with the paper
};
uint8_t PackP76E(const P76ESwitches &switches);
P76ESwitches UnpackP76E(uint8_t switches);

struct P58Switches {
    int cutter = 0;            // bit 0
    int cutterMode = 0;        // bit 2
    int density = 0;           // bit 5: "Light" 0, "Dark" 1
    int beeper = 0;            // bit 6
    int cutterWithDrawer = 0;  // bit 7
};
uint8_t PackP58(const P58Switches &switches);
P58Switches UnpackP58(uint8_t switches);
