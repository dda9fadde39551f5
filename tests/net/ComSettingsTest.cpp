/*
 * Checks the conversion between the serial settings in the link and the line numbers of the
 * window's lists, in both directions, along with the reading of stop bits from their text.
 */
#include "net/core/ComSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(ComSettings, StopBitsFollowTheTextShown) {
    EXPECT_EQ(StopBitsFromText(u"1"), StopBits::One);
    EXPECT_EQ(StopBitsFromText(u"1.5"), StopBits::OneAndHalf);
    EXPECT_EQ(StopBitsFromText(u"2"), StopBits::Two);
    EXPECT_EQ(StopBitsFromText(u""), StopBits::One);
}

TEST(ComSettings, StartValuesSelectTheListLinesOfEight0AndOneSecond) {
    const LinkState start;
    const ComSelection selection = SelectionFromLink(start);
    EXPECT_EQ(selection.dataBits, 4);
    EXPECT_EQ(selection.parity, 0);
    EXPECT_EQ(selection.stopBits, 0);
    EXPECT_EQ(selection.timeout, 0);
}

TEST(ComSettings, ApplyingTheSelectionSetsFramingAndTimeout) {
    LinkState link;
    ApplySelection(link, ComSelection{3, 2, 2, 29}, u"2");
    EXPECT_EQ(link.dataBits, 7);
    EXPECT_EQ(link.parity, Parity::Even);
    EXPECT_EQ(link.stopBits, StopBits::Two);
    EXPECT_EQ(link.connectTimeout.seconds, 30);
    EXPECT_EQ(link.connectTimeout.microseconds, 0);
    // Reading the values back selects the same lines.
    const ComSelection back = SelectionFromLink(link);
    EXPECT_EQ(back.dataBits, 3);
    EXPECT_EQ(back.parity, 2);
    EXPECT_EQ(back.stopBits, 2);
    EXPECT_EQ(back.timeout, 29);
}

}  // namespace
