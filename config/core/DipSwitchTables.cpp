/*
 * Describes the switches of the three DIP windows as tables and converts between the packed switch
 * byte and typed structs. The Pack functions turn a struct into a list of choice positions and
 * hand it with the table to PackSwitches; the Unpack functions take positions back from
 * UnpackSwitches and pick them out by index. Table rows, index enums and position lists must
 * therefore keep the same order, and a new switch has to be added to all of them.
 */
#include "config/core/DipSwitchTables.h"

#include "config/core/CDIPsetDialogIds.h"
#include "config/core/CP58DipSettingIds.h"
#include "config/core/CP80DIPSettingIds.h"
#include "config/core/ConfigKeys.h"

#include <utility>
#include <vector>

namespace {

constexpr uint8_t kBit0 = 0x01;
constexpr uint8_t kBit1 = 0x02;
constexpr uint8_t kBit2 = 0x04;
constexpr uint8_t kBit3 = 0x08;
constexpr uint8_t kBit4 = 0x10;
constexpr uint8_t kBit5 = 0x20;
constexpr uint8_t kBit6 = 0x40;
constexpr uint8_t kBit7 = 0x80;

struct Button {
    int id;
    const char16_t *caption;
};

// A box of two radio buttons: the first leaves the bit clear, the second sets it.
DipSwitch TwoWay(DipCaption caption, int boxId, uint8_t bit, Button clear, Button set,
                 DipPlacement placement = DipPlacement::Shown) {
    // The order of the two choices is what gives positions 0 and 1 their meaning, whatever the
    // captions say: on the P80 cutter switch "SIM" comes first and so stands for a clear bit.
    std::vector<DipChoice> choices{{clear.id, clear.caption, 0}, {set.id, set.caption, bit}};
    return DipSwitch{caption, boxId, 0, DipControl::Radios, bit, std::move(choices), placement};
}

// For captions that read the same in either interface language.
DipCaption Same(const char16_t *text) {
    return {text, text};
}

// Where each switch is in its table.
enum P80Index : int {
    // These values index the positions in UnpackP80, so they follow the rows of P80DipTable.
    kP80Cutter,
    kP80Beep,
    kP80Paper,
    kP80Chinese,
    kP80Cpl,
    kP80Drawer,
    kP80Speed
};
// The order is that of the rows, not of the bits: the paper is at index 5 but uses bit 6.
enum P76EIndex : int {
    kP76EMark,
    kP76ECutSelect,
    kP76ECutMode,
    kP76ESig,
    kP76EDouble,
    kP76EPaper,
    kP76ECpl
};
enum P58Index : int { kP58Cutter, kP58CutterMode, kP58Density, kP58Beeper, kP58Drawer };

// A two-way switch has only positions 0 and 1, so any other non-zero value, such as 5 or -1,
// counts as 1.
int On(int position) {
    return position != 0 ? 1 : 0;
}

}  // namespace

const DipTable &P80DipTable() {
    using namespace p80dip;
    // The static table is built on the first call and lives until the program ends, so the
    // returned reference stays valid. The speed codes do not follow the list order: 9600 is 0x40,
    // 19200 is 0x00, 38400 is 0xC0 and 115200 is 0x80. The closing 3 is the list position of
    // 115200. The hidden Chinese mode row still has its place in the position list.
    static const DipTable table{
        keys::kP80Switches,
        {
            TwoWay(Same(u"Guilhotina"), 0, kBit0, {kCutterYes, u"SIM"}, {kCutterNo, u"Não"}),
            TwoWay(Same(u"Beep"), 0, kBit1, {kBeepNo, u"Não"}, {kBeepYes, u"SIM"}),
            TwoWay(Same(u"Papel 58mm"), 0, kBit2, {kPaper58Yes, u"SIM"}, {kPaper58No, u"Não"}),
            TwoWay(Same(u"Chinese mode"), 0, kBit3, {kChineseModeYes, u"YES"},
                   {kChineseModeNo, u"NO"}, DipPlacement::Hidden),
            TwoWay(Same(u"Caracteres por Linha(FonteA/B)"), 0, kBit4, {kCharsPerLine48, u"48/64"},
                   {kCharsPerLine42, u"42/56"}),
            TwoWay(Same(u"Cutter with drawer"), 0, kBit5, {kCutterWithDrawerNo, u"NO"},
                   {kCutterWithDrawerYes, u"YES"}, DipPlacement::ButtonsBeside),
            DipSwitch{Same(u"Velocidade de Transmssão COM"),
                      0,
                      kSpeedCombo,
                      DipControl::List,
                      kBit6 | kBit7,
                      {{0, u"9600", kBit6},
                       {0, u"19200", 0},
                       {0, u"38400", kBit6 | kBit7},
                       {0, u"115200", kBit7}},
                      DipPlacement::Shown,
                      3},
        }};
    return table;
}

const DipTable &P76EDipTable() {
    using namespace p76edip;
    // Bit 5 belongs to no switch. The last two numbers of a line-length choice are a mask and the
    // value the masked bits must have, which ties the choice to the paper bit. With 58 mm paper
    // on, "30/25CPL" gives 0x40 + 0x80 = 0xC0, while "40/33CPL" belongs to the other paper and
    // leaves just 0x40, the same byte as "33/27CPL".
    static const DipTable table{keys::kP76ESwitches,
                                {
                                    TwoWay({u"黑标模式", u"Set BlackMark"}, kBlackMarkBox, kBit0,
                                           {kBlackMarkOff, u"OFF"}, {kBlackMarkOn, u"ON"}),
                                    TwoWay({u"切刀选择", u"Cut Select"}, kCutSelectBox, kBit1,
                                           {kCutSelectOff, u"OFF"}, {kCutSelectOn, u"ON"}),
                                    TwoWay({u"切刀模式", u"Cut Mode"}, kCutModeBox, kBit2,
                                           {kCutModePartial, u"Partial"}, {kCutModeFull, u"Full"}),
                                    TwoWay({u"单向选择", u"Sig Select"}, kSigSelectBox, kBit3,
                                           {kSigSelectOff, u"OFF"}, {kSigSelectOn, u"ON"}),
                                    TwoWay({u"双字节代码", u"Double Byte"}, kDoubleByteBox, kBit4,
                                           {kDoubleByteOn, u"ON"}, {kDoubleByteOff, u"OFF"}),
                                    TwoWay({u"纸宽58MM选择", u"58mm Select"}, kPaper58Box, kBit6,
                                           {kPaper58Off, u"OFF"}, {kPaper58On, u"ON"}),
                                    // Bit 7 picks the wider of the two line lengths of the chosen
                                    // paper; a line length of the other paper leaves it clear.
                                    DipSwitch{{u"每行打印字符数", u"characters per line"},
                                              kCharsPerLineBox,
                                              0,
                                              DipControl::Radios,
                                              kBit7,
                                              {{kCharsPerLine40, u"40/33CPL", kBit7, kBit6, 0},
                                               {kCharsPerLine42, u"42/35CPL", 0, kBit6, 0},
                                               {kCharsPerLine30, u"30/25CPL", kBit7, kBit6, kBit6},
                                               {kCharsPerLine33, u"33/27CPL", 0, kBit6, kBit6}}},
                                }};
    return table;
}

const DipTable &P58DipTable() {
    using namespace p58dip;
    // Bits 1, 3 and 4 belong to no switch. Cutter and cutter with drawer both on give 0x01 + 0x80
    // = 0x81.
    static const DipTable table{
        keys::kP58Switches,
        {
            TwoWay(Same(u"Select cutter"), 0, kBit0, {kCutterOff, u"OFF"}, {kCutterOn, u"ON"}),
            TwoWay(Same(u"Cutter mode"), 0, kBit2, {kCutterModePartial, u"Partial"},
                   {kCutterModeFull, u"Full"}),
            TwoWay(Same(u"Print density"), 0, kBit5, {kDensityLight, u"Light"},
                   {kDensityDark, u"Dark"}),
            TwoWay(Same(u"Select beeper"), 0, kBit6, {kBeeperNo, u"No"}, {kBeeperYes, u"Yes"}),
            TwoWay(Same(u"Cutter with drawer"), 0, kBit7, {kCutterWithDrawerNo, u"No"},
                   {kCutterWithDrawerYes, u"Yes"}),
        }};
    return table;
}

// The list has one position for each table row, in row order. Cutter 1, beep 1 and speed B9600,
// with the rest 0, give 0x01 + 0x02 + 0x40 = 0x43.
uint8_t PackP80(const P80Switches &s) {
    return PackSwitches(P80DipTable(),
                        {On(s.cutter), On(s.beep), On(s.paper58), On(s.chineseMode),
                         On(s.charsPerLine), On(s.cutterWithDrawer), static_cast<int>(s.speed)});
}

// The cast of the speed relies on P80Speed numbering the speeds in the order of the table's list.
P80Switches UnpackP80(uint8_t switches) {
    const DipPositions p = UnpackSwitches(P80DipTable(), switches);
    return P80Switches{p[kP80Cutter],
                       p[kP80Beep],
                       p[kP80Paper],
                       p[kP80Chinese],
                       p[kP80Cpl],
                       p[kP80Drawer],
                       static_cast<P80Speed>(p[kP80Speed])};
}

// The line length is packed together with the paper, so a length of the other paper does not
// survive a round trip through UnpackP76E.
uint8_t PackP76E(const P76ESwitches &s) {
    return PackSwitches(P76EDipTable(),
                        {On(s.blackMark), On(s.cutSelect), On(s.cutMode), On(s.sigSelect),
                         On(s.doubleByte), On(s.paper58), static_cast<int>(s.charsPerLine)});
}

// P76ECharsPerLine must keep the order of the table's four line-length choices, since the position
// is cast straight to it.
P76ESwitches UnpackP76E(uint8_t switches) {
    const DipPositions p = UnpackSwitches(P76EDipTable(), switches);
    return P76ESwitches{p[kP76EMark],
                        p[kP76ECutSelect],
                        p[kP76ECutMode],
                        p[kP76ESig],
                        p[kP76EDouble],
                        p[kP76EPaper],
                        static_cast<P76ECharsPerLine>(p[kP76ECpl])};
}

// All five switches are two-way, so each field goes through On and no position is cast to an enum
// on the way back.
uint8_t PackP58(const P58Switches &s) {
    return PackSwitches(P58DipTable(), {On(s.cutter), On(s.cutterMode), On(s.density), On(s.beeper),
                                        On(s.cutterWithDrawer)});
}

P58Switches UnpackP58(uint8_t switches) {
    const DipPositions p = UnpackSwitches(P58DipTable(), switches);
    return P58Switches{p[kP58Cutter], p[kP58CutterMode], p[kP58Density], p[kP58Beeper],
                       p[kP58Drawer]};
}
