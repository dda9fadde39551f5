// The lamps a status word lights when the monitor window opens: only those whose bits
// are set.
#include "net/core/MonitorLamps.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One letter per lamp in lamp order, with a dot where the mapping paints nothing. Nothing carries
// over from an earlier word.
std::string Lamps(const LampPaint &paint) {
    std::string lamps;
    for (const auto &picture : paint) {
        lamps += !picture                         ? '.'
                 : *picture == LampPicture::Red   ? 'R'
                 : *picture == LampPicture::Green ? 'G'
                                                  : 'K';
    }
    return lamps;
}

struct MappingCase {
    uint32_t status;
    const char *lamps;
};

class StatusMappingTest : public ::testing::TestWithParam<MappingCase> {};

TEST_P(StatusMappingTest, PaintsOnlyTheLampsOfTheSetBits) {
    EXPECT_EQ(Lamps(StatusMapping(GetParam().status)), GetParam().lamps);
}

// In 0x00600C00 the 6 sets both error bits and the C lights paper out, giving RR......R. as the
// text. The last word has many bits set, yet none of them belongs to a lamp.
INSTANTIATE_TEST_SUITE_P(Words, StatusMappingTest,
                         ::testing::Values(MappingCase{0x00000000, ".........."},
                                           MappingCase{0x04000000, "....G....."},
                                           MappingCase{0x08000000, ".........R"},
                                           MappingCase{0x00600C00, "RR......R."},
                                           MappingCase{0x60000000, ".....R.R.."},
                                           MappingCase{0x931F03FF, ".........."}));

TEST(StatusWordTest, TakesTheFirstFourBytesFirstMostSignificant) {
    const uint8_t reply[] = {0x81, 0x02, 0x43, 0xF4, 0x55};
    // 81 becomes the top byte and the fifth byte, 55, is ignored. With a single byte the other
    // three count as zero, giving 0x81000000.
    EXPECT_EQ(StatusWord(reply), 0x810243F4u);
    EXPECT_EQ(StatusWord(std::span(reply).first(1)), 0x81000000u);
    EXPECT_EQ(StatusWord({}), 0u);
}

}  // namespace
