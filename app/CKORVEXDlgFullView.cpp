// The full view: the window grows and shows the controls its layout hides (the network
// panel, the LAN port, the status line, the whole send panel, the serial number and the
// clock), so that a technician can reach them. Switched off, the window is its layout.
#include "app/CKORVEXDlg.h"

#include "app/DialogUnits.h"
#include "app/core/MainKeys.h"
#include "app/core/MainTexts.h"
#include "controls/IniReport.h"

#include <QAction>
#include <QMenuBar>
#include <QVBoxLayout>

namespace {

// Where each control stands in the full view, in dialog units; every control listed is
// shown there. The layout's hidden controls that are not listed stay hidden.
struct FullViewPlace {
    int id;
    QRect units;
};

const FullViewPlace kFullViewPlaces[] = {
    // Port selection: the LAN radio beside COM and USB.
    {1001, {12, 54, 32, 12}},
    {1002, {46, 54, 32, 12}},
    {1003, {80, 54, 34, 12}},
    // The content box with its label and tabs above it and the send panel below it.
    {1117, {123, 41, 40, 10}},
    {1226, {163, 38, 100, 14}},
    {1019, {123, 52, 140, 148}},
    {1118, {123, 205, 20, 10}},
    {1020, {145, 204, 26, 12}},
    {1023, {171, 204, 8, 12}},
    {1024, {183, 205, 30, 10}},
    {1025, {219, 204, 44, 12}},
    {1081, {123, 219, 48, 10}},
    {1119, {173, 219, 20, 10}},
    {1082, {195, 218, 30, 12}},
    {1156, {227, 219, 14, 10}},
    {1084, {123, 233, 48, 10}},
    {1215, {173, 233, 30, 10}},
    {1085, {205, 233, 12, 10}},
    // The clock under the port settings.
    {1152, {7, 240, 100, 10}},
    // The network panel in a column of its own on the right.
    {1112, {342, 40, 147, 182}},
    {1113, {348, 54, 52, 10}},
    {1010, {402, 53, 80, 12}},
    {1114, {348, 70, 52, 10}},
    {1011, {402, 69, 80, 12}},
    {1115, {348, 86, 52, 10}},
    {1012, {402, 85, 80, 12}},
    {1116, {348, 102, 52, 10}},
    {1013, {402, 101, 80, 12}},
    {1213, {402, 117, 80, 10}},
    {1014, {348, 134, 66, 18}},
    {1015, {416, 134, 66, 18}},
    {1016, {348, 156, 66, 18}},
    {1017, {416, 156, 66, 18}},
    {1018, {348, 178, 66, 18}},
    {1022, {416, 178, 66, 18}},
    {1067, {348, 200, 66, 18}},
    // The serial number under the network panel, where its title has room.
    {1274, {342, 224, 147, 30}},
    {1157, {348, 237, 60, 12}},
    {1051, {414, 238, 22, 10}},
    {1069, {440, 237, 42, 12}},
    // The status line across the bottom.
    {1105, {7, 256, 482, 12}},
};

// The Tab order, column by column and top to bottom, as the eye reads the full view; the
// controls the layout shows keep the order they have in it.
const int kTabOrder[] = {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1029, 1008, 1009, 1021,
                         1007, 1226, 1019, 1020, 1023, 1024, 1025, 1081, 1082, 1084, 1215,
                         1085, 1031, 1027, 1026, 1028, 1083, 1030, 1010, 1011, 1012, 1013,
                         1014, 1015, 1016, 1017, 1018, 1022, 1067, 1157, 1051, 1069, 1105};

}  // namespace

void CKORVEXDlg::BuildFullView() {
    const DialogUnits units(font());
    for (const FullViewPlace &place : kFullViewPlaces) {
        QWidget *control = Find<QWidget>(place.id);
        fullViewPlacements_.push_back(
            {control, control->geometry(), !control->isHidden(), units.Rect(place.units)});
    }
    QWidget *previous = nullptr;
    for (int id : kTabOrder) {
        QWidget *control = Find<QWidget>(id);
        if (previous != nullptr) {
            setTabOrder(previous, control);
        }
        previous = control;
    }
}

void CKORVEXDlg::ApplyFullView(bool on) {
    fullView_ = on;
    const DialogUnits units(font());
    if (on) {
        panel_->setFixedSize(units.X(kFullWidthUnits), units.Y(kFullHeightUnits));
    }
    for (const FullViewPlacement &placement : fullViewPlacements_) {
        placement.control->setGeometry(on ? placement.fullGeometry : placement.baseGeometry);
        placement.control->setVisible(on || placement.baseShown);
    }
    if (!on) {
        panel_->setFixedSize(units.X(kBaseWidthUnits), units.Y(kBaseHeightUnits));
    }
    for (QMenuBar *bar : {chineseMenu_.get(), englishMenu_.get()}) {
        if (bar != nullptr) {
            bar->findChild<QAction *>(QString::number(kFullViewCommand))->setChecked(on);
        }
    }
    layout_->activate();
}

void CKORVEXDlg::OnFullViewSwitch(bool on) {
    ApplyFullView(on);
    ReportIniWrite(this, WriteKey(keys::kFullView, on ? 1 : 0));
}
