// The three DIP tables as a whole: every control findable by its own id, every switch on
// bits of its own, and every byte the windows can send read back as the same choices.
#include "config/core/CDIPsetDialogIds.h"
#include "config/core/CP58DipSettingIds.h"
#include "config/core/CP80DIPSettingIds.h"
#include "config/core/DipSwitchTables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct TableCase {
    const char *name;
    const DipTable &(*table)();
    int setButton;
};

class DipTableTest : public ::testing::TestWithParam<TableCase> {
  protected:
    const DipTable &table() const { return GetParam().table(); }
};

TEST_P(DipTableTest, EveryControlIdIsItsWindowsOwn) {
    std::set<int> ids{GetParam().setButton};
    const auto add = [&ids](int id) { EXPECT_TRUE(ids.insert(id).second) << "id " << id; };
    for (const DipSwitch &dip : table().switches) {
        if (dip.boxId != 0) {
            add(dip.boxId);
        }
        if (dip.control == DipControl::List) {
            add(dip.listId);
        } else {
            for (const DipChoice &choice : dip.choices) {
                add(choice.id);
            }
        }
    }
}

TEST_P(DipTableTest, EverySwitchSetsOnlyBitsOfItsOwn) {
    uint8_t owned = 0;
    for (const DipSwitch &dip : table().switches) {
        EXPECT_NE(dip.mask, 0);
        EXPECT_EQ(owned & dip.mask, 0) << int(dip.mask);
        owned |= dip.mask;
        EXPECT_GE(dip.choices.size(), 2u);
        for (const DipChoice &choice : dip.choices) {
            EXPECT_EQ(choice.bits & ~dip.mask, 0) << choice.id;
            EXPECT_EQ(choice.whenMask & dip.mask, 0) << choice.id;
            EXPECT_EQ(choice.whenBits & ~choice.whenMask, 0) << choice.id;
        }
    }
}

// Every combination of positions: the byte sent reads back as the positions chosen, but
// for a switch that opens at a fixed position and a choice that puts nothing in under the
// other switches; the byte of what is read back is the byte sent, but for the fixed ones.
TEST_P(DipTableTest, EverySentByteReadsBackAsItsChoices) {
    const std::vector<DipSwitch> &switches = table().switches;
    uint8_t fixedMask = 0;
    for (const DipSwitch &dip : switches) {
        if (dip.opensAt >= 0) {
            fixedMask |= dip.mask;
        }
    }
    DipPositions positions(switches.size(), 0);
    for (;;) {
        const uint8_t byte = PackSwitches(table(), positions);
        const DipPositions read = UnpackSwitches(table(), byte);
        ASSERT_EQ(read.size(), switches.size());
        for (size_t i = 0; i < switches.size(); ++i) {
            const DipChoice &chosen = switches[i].choices[size_t(positions[i])];
            if (switches[i].opensAt >= 0) {
                EXPECT_EQ(read[i], switches[i].opensAt);
            } else if ((byte & chosen.whenMask) == chosen.whenBits) {
                EXPECT_EQ(read[i], positions[i]) << "switch " << i << " byte " << int(byte);
            }
        }
        EXPECT_EQ(PackSwitches(table(), read) & ~fixedMask, byte & ~fixedMask) << int(byte);

        size_t i = 0;
        while (i < switches.size() && ++positions[i] == int(switches[i].choices.size())) {
            positions[i++] = 0;
        }
        if (i == switches.size()) {
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, DipTableTest,
                         ::testing::Values(TableCase{"P80", P80DipTable, p80dip::kSetButton},
                                           TableCase{"P76E", P76EDipTable, p76edip::kSetButton},
                                           TableCase{"P58", P58DipTable, p58dip::kSetButton}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DipPositions, MissingOrUnknownPositionsCountAsTheFirstChoice) {
    EXPECT_EQ(PackSwitches(P58DipTable(), {}), 0x00);
    EXPECT_EQ(PackSwitches(P58DipTable(), {7, -1, 1}), 0x20);
}

}  // namespace
