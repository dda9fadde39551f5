/*
 * Drives the paper saving window by clicking its controls by id and reads what reaches a loopback
 * printer. A case sets some buttons, presses one apply button and expects a single command, which
 * shows that the rows are sent apart from each other. A second test checks the captions in both
 * languages.
 */
#include "config/DlgSettingSavePaper.h"
#include "tests/config/ConfigWindowFixture.h"

#include <QGroupBox>

namespace {

struct ApplyCase {
    const char *name;
    int host;
    std::vector<int> clicks;
    int apply;
    const char *expected;
};

class PaperSavingApply : public ConfigWindowTest,
                         public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(PaperSavingApply, SendsOnlyItsOwnRow) {
    // The host number gives the case a loopback address of its own, so that the cases do not share
    // a printer.
    StartPrinter("127.40.24." + std::to_string(GetParam().host));
    DlgSettingSavePaper window;
    for (int id : GetParam().clicks) {
        Click(&window, id);
    }
    Click(&window, GetParam().apply);
    EXPECT_EQ(Received(1), std::vector<std::string>{GetParam().expected});
}

// The last byte is the value in hex: 4B is 75 and 32 is 50. In the fourth case the other three
// rows are clicked as well, yet only function 01 goes out. The untouched barcode row sends its
// opening value, 00.
INSTANTIATE_TEST_SUITE_P(
    Rows, PaperSavingApply,
    ::testing::Values(
        ApplyCase{"TopBlankOn", 1, {1265}, 1270, "1F 1B 1F 00 0A 00 01"},
        ApplyCase{"LineSpacing75", 2, {1009}, 1272, "1F 1B 1F 00 0A 02 4B"},
        ApplyCase{"BarcodeHeightUntouched", 3, {}, 1273, "1F 1B 1F 00 0A 03 00"},
        ApplyCase{"BlankLines50WhateverTheOthersShow",
                  4,
                  {1265, 1004, 1009, 1013},
                  1271,
                  "1F 1B 1F 00 0A 01 32"},
        ApplyCase{"TopBlankOffWhileOthersAreSet", 5, {1005, 1013}, 1270, "1F 1B 1F 00 0A 00 00"}),
    [](const auto &info) { return std::string(info.param.name); });

using PaperSavingWindow = ConfigWindowTest;

TEST_F(PaperSavingWindow, CaptionsFollowTheLanguage) {
    {
        DlgSettingSavePaper english;
        EXPECT_EQ(english.windowTitle(), "Paper saving function setting");
        EXPECT_EQ(Find<QGroupBox>(&english, 1266)->title(), "Delete blank line at the top");
        EXPECT_EQ(Find<QGroupBox>(&english, 1269)->title(), "Scale-down the barcode height");
        EXPECT_EQ(Caption(&english, 1264), "Off");
        EXPECT_EQ(Caption(&english, 1265), "On");
        EXPECT_EQ(Caption(&english, 1273), "Apply to Printer");
        EXPECT_TRUE(Checked(&english, 1264));
    }
    // Set before the second window is built, because its captions are checked straight after
    // construction.
    IsChinese = true;
    DlgSettingSavePaper chinese;
    EXPECT_EQ(Find<QGroupBox>(&chinese, 1267)->title(), QString::fromUtf16(u"票单中间空白行压缩"));
    EXPECT_EQ(Caption(&chinese, 1265), QString::fromUtf16(u"打开"));
    EXPECT_EQ(Caption(&chinese, 1270), QString::fromUtf16(u"应用到打印机"));
}

}  // namespace
