/*
 * Offers four paper-saving functions, each with its own radio group and apply button. The
 * constructor builds the groups, then a table of rows gives each one its ids, its button and the
 * function it controls. A click sends the command for that row alone. Nothing is loaded or saved
 * here, so the window opens with the first choice of every group.
 */
#include "config/DlgSettingSavePaper.h"

#include "controls/LongStep.h"
#include "controls/EnterKey.h"
#include "config/core/PaperSavingCommands.h"
#include "controls/KorvexDialog.h"
#include "link/StatusText.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>

namespace {

QString Caption(const char16_t *chinese, const char16_t *english) {
    return QString::fromStdU16String(Pick(chinese, english));
}

}  // namespace

DlgSettingSavePaper::DlgSettingSavePaper(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Paper saving function setting"));
    auto *grid = new QGridLayout(this);
    topBlank_ =
        AddSwitchGroup(this, grid, 0, Caption(u"票单顶部空白去除", u"Delete blank line at the top"),
                       {{1264, Caption(u"关闭", u"Off")}, {1265, Caption(u"打开", u"On")}});
    blankLines_ = AddSwitchGroup(
        this, grid, 1, Caption(u"票单中间空白行压缩", u"Scale-down the blank line at the middle"),
        {{1002, QStringLiteral("0%")},
         {1003, QStringLiteral("25%")},
         {1004, QStringLiteral("50%")},
         {1005, QStringLiteral("75%")}});
    lineSpacing_ = AddSwitchGroup(
        this, grid, 2, Caption(u"票单排版行间距压缩", u"Scale-down the line space at the middle"),
        {{1006, QStringLiteral("0%")},
         {1007, QStringLiteral("25%")},
         {1008, QStringLiteral("50%")},
         {1009, QStringLiteral("75%")}});
    barcodeHeight_ = AddSwitchGroup(this, grid, 3,
                                    Caption(u"票单条码高度压缩", u"Scale-down the barcode height"),
                                    {{1010, QStringLiteral("0%")},
                                     {1011, QStringLiteral("25%")},
                                     {1012, QStringLiteral("50%")},
                                     {1013, QStringLiteral("75%")}});

    struct Row {
        const SwitchGroup *group;
        int boxId;
        int applyId;
        PaperSaving function;
    };
    // The rows follow the grid rows of the groups above, because line places each button by its
    // index here. Reordering only this table would put buttons beside the wrong groups.
    const Row rows[] = {
        {&topBlank_, 1266, 1270, PaperSaving::TopBlankRemoval},
        {&blankLines_, 1267, 1271, PaperSaving::BlankLineCompression},
        {&lineSpacing_, 1268, 1272, PaperSaving::LineSpacingCompression},
        {&barcodeHeight_, 1269, 1273, PaperSaving::BarcodeHeightCompression},
    };
    int line = 0;
    for (const Row &row : rows) {
        WithId(row.group->box, row.boxId);
        auto *apply =
            WithId(new QPushButton(Caption(u"应用到打印机", u"Apply to Printer")), row.applyId);
        // Column 0 holds the box and column 1 the layout that AddSwitchGroup adds beside it, so
        // the button goes in column 2.
        grid->addWidget(apply, line++, 2);
        // The group pointer and the function are copied into the lambda, since rows is gone when
        // the constructor returns. The pointer refers to a member and stays good as long as the
        // window.
        connect(apply, &QPushButton::clicked, this,
                [this, group = row.group, function = row.function] {
                    // The position is read at the click. With 75% checked for the barcode height,
                    // position 3 is sent.
                    SendInLongStep(this, PaperSavingCommand(function, Position(*group)));
                });
    }
    new EnterRunsAccept(this);
}
