#pragma once

#include <cstdint>
#include <vector>

#include "link/CommandBytes.h"
#include "link/IniKeys.h"

// The soft DIP switches of the P80, P76E and P58 printers: one switch byte each, sent with
// the same command and kept in Printer.ini. Each window is a table of switches; a switch
// is the position of its checked choice (0 the first), and every choice puts its bits into
// the bits the switch owns.

// 1F 1B 1F BF nn 00.
Block DipSwitchCommand(uint8_t switches);

// Printer.ini keeps the byte as a signed decimal (C0 is -64); reading takes the low eight
// bits.
int StoredSwitchValue(uint8_t switches);
uint8_t SwitchesFromStored(int stored);

// A caption in the two languages of the program (the same text twice when it has one).
struct DipCaption {
    const char16_t *chinese;
    const char16_t *english;
};

struct DipChoice {
    int id;  // the radio button's control id; 0 for an entry of a list
    const char16_t *caption;
    uint8_t bits;  // within the switch's mask
    // The choice's bits count only when the byte's bits under whenMask (other switches'
    // bits) are whenBits; otherwise the choice puts nothing in. 0 and 0: always.
    uint8_t whenMask = 0;
    uint8_t whenBits = 0;
};

enum class DipControl {
    Radios,  // a titled box of radio buttons, one per choice
    List,    // a drop-down list of the choices in a titled box
};

enum class DipPlacement {
    Shown,
    Hidden,         // the box and its buttons stay bound, hidden
    ButtonsBeside,  // the box is hidden, its buttons are shown beside it
};

struct DipSwitch {
    DipCaption caption;
    int boxId;   // the box's control id, 0 when it has none
    int listId;  // the list's control id (List only)
    DipControl control;
    uint8_t mask;
    std::vector<DipChoice> choices;
    DipPlacement placement = DipPlacement::Shown;
    // The position the window opens at whatever was stored; -1: the stored one.
    int opensAt = -1;
};

struct DipTable {
    IniIntKey key;
    std::vector<DipSwitch> switches;
};

// One position per switch of the table, in its order.
using DipPositions = std::vector<int>;

// The switch byte of the chosen positions. A missing position, or one outside its
// switch's choices, counts as the first choice.
uint8_t PackSwitches(const DipTable &table, const DipPositions &positions);
// The positions a switch byte shows: for each switch its first choice that the byte's bits
// match (the first choice when none does), or the position it always opens at.
DipPositions UnpackSwitches(const DipTable &table, uint8_t switches);
