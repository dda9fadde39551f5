// The controls of dialog 102, placed in dialog units of the window's font.
#include "app/CKORVEXDlg.h"

#include "app/DialogUnits.h"
#include "app/SerialPortList.h"
#include "app/UpDownControl.h"
#include "app/core/MainCommands.h"
#include "app/core/MainTexts.h"
#include "controls/CDropEdit.h"
#include "controls/CXPButton.h"
#include "controls/KorvexDialog.h"
#include "controls/ListLines.h"
#include "controls/Resources.h"
#include "link/PortNames.h"
#include "net/IpAddressField.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace {
// Picture box 1147: bitmap 210 laid as a tiling pattern over the whole box.
class PictureBox : public QWidget {
  public:
    PictureBox(QPixmap picture, QWidget *parent) : QWidget(parent), picture_(std::move(picture)) {
        setCursor(Qt::PointingHandCursor);
    }

  protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), QBrush(picture_));
    }

  private:
    QPixmap picture_;
};

template <typename Control>
Control *Place(Control *control, int id, const DialogUnits &units, QRect unitsRect,
               bool shown = true) {
    WithId(control, id);
    control->setGeometry(
        units.Rect(unitsRect.x(), unitsRect.y(), unitsRect.width(), unitsRect.height()));
    control->setVisible(shown);
    return control;
}

QString Layout(int id) {
    return QString::fromUtf16(LayoutText(id));
}
}  // namespace

void CKORVEXDlg::BuildControls() {
    QFont font(QStringLiteral("Sans Serif"), 10);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);
    const DialogUnits units(font);

    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    panel_ = new QWidget(this);
    panel_->setFixedSize(units.X(kBaseWidthUnits), units.Y(kBaseHeightUnits));
    layout_->addWidget(panel_);
    QWidget *p = panel_;

    auto group = [&](int id, const QString &text, QRect at, bool shown = true) {
        return Place(new QGroupBox(text, p), id, units, at, shown);
    };
    auto radio = [&](int id, const QString &text, QRect at, bool shown) {
        return Place(new QRadioButton(text, p), id, units, at, shown);
    };
    auto button = [&](int id, QRect at, bool shown = true) {
        return Place(new CXPButton(Layout(id), p), id, units, at, shown);
    };
    auto label = [&](int id, const QString &text, QRect at) {
        return Place(new QLabel(text, p), id, units, at, false);
    };
    auto check = [&](int id, const QString &text, QRect at) {
        return Place(new QCheckBox(text, p), id, units, at, false);
    };

    // Banner and the hidden labels of the layout.
    banner_ = Place(new PictureBox(ProgramBitmap(kBitmapMainBanner), p), 1147, units,
                    QRect(7, 4, 328, 32));
    creditLabel_ = label(1148, Layout(1148), QRect(190, 240, 145, 12));
    clockLabel_ = label(1152, QString::fromUtf16(kClockLayoutText), QRect(7, 240, 100, 10));

    // Port and model.
    group(1108, Layout(1108), QRect(7, 40, 110, 34));
    portGroup_ = new QButtonGroup(this);
    portGroup_->addButton(radio(1000, Layout(1000), QRect(14, 54, 40, 12), false), 0);
    portGroup_->addButton(radio(1001, Layout(1001), QRect(14, 54, 44, 12), true), 1);
    portGroup_->addButton(radio(1002, QStringLiteral("USB"), QRect(62, 54, 44, 12), true), 2);
    portGroup_->addButton(radio(1003, Layout(1003), QRect(62, 54, 44, 12), false), 3);

    group(1109, Layout(1109), QRect(7, 80, 110, 34));
    modelGroup_ = new QButtonGroup(this);
    modelGroup_->addButton(radio(1004, QStringLiteral("POS-58"), QRect(14, 94, 90, 12), false), 0);
    modelGroup_->addButton(radio(1005, QStringLiteral("POS-76"), QRect(14, 94, 90, 12), false), 1);
    modelGroup_->addButton(radio(1006, QStringLiteral("MIRELO"), QRect(14, 94, 90, 12), true), 2);
    modelGroup_->addButton(
        radio(1029, QStringLiteral("QUVRA QX-418+"), QRect(14, 94, 90, 12), false), 3);

    group(1111, Layout(1111), QRect(7, 120, 110, 90));
    serialList_ = Place(new SerialPortList(p), 1008, units, QRect(14, 136, 96, 14));
    speedList_ = Place(new QComboBox(p), 1009, units, QRect(14, 160, 96, 14));
    for (uint32_t rate : kBaudRates) {
        speedList_->addItem(QString::number(rate));
    }
    flowList_ = Place(new QComboBox(p), 1021, units, QRect(14, 184, 96, 14));
    flowList_->addItems(ListLines(kFlowControlLines));

    group(1110, Layout(1110), QRect(7, 214, 110, 24), false);
    parallelList_ = Place(new QComboBox(p), 1007, units, QRect(14, 222, 96, 14), false);
    for (int number = 1; number <= kParallelPortCount; ++number) {
        parallelList_->addItem(QString::fromStdU16String(ParallelPortName(number)));
    }

    // Content and the hidden send panel around it.
    content_ = Place(new CDropEdit(p), 1019, units, QRect(123, 40, 140, 206));
    content_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    label(1117, Layout(1117), QRect(123, 214, 40, 10));
    label(1118, Layout(1118), QRect(123, 226, 20, 10));
    repeatEdit_ = Place(new QLineEdit(p), 1020, units, QRect(145, 226, 24, 12), false);
    repeatEdit_->setValidator(new QIntValidator(0, kMostRepeats, repeatEdit_));
    Place(new UpDownControl(p), 1023, units, QRect(169, 226, 8, 12), false);
    hexBox_ = check(1024, QStringLiteral("HEX"), QRect(180, 226, 30, 10));
    Place(new CXPButton(Layout(1025), p), 1025, units, QRect(212, 226, 30, 12), false);
    autoSendBox_ = check(1081, Layout(1081), QRect(123, 238, 45, 10));
    label(1119, Layout(1119), QRect(170, 238, 20, 10));
    periodEdit_ = Place(new QLineEdit(p), 1082, units, QRect(190, 238, 30, 12), false);
    periodEdit_->setValidator(new QIntValidator(1, 65535, periodEdit_));
    label(1156, QStringLiteral("ms"), QRect(222, 238, 12, 10));
    cutBox_ = check(1084, Layout(1084), QRect(236, 238, 40, 10));
    numberingBox_ = check(1215, QStringLiteral("NO."), QRect(236, 226, 30, 10));
    timeStampBox_ = check(1085, QString(), QRect(268, 226, 10, 10));
    tabs_ = Place(new QTabBar(p), 1226, units, QRect(123, 28, 140, 12), false);
    for (const char *tab : {"  1", "  2", "  3"}) {
        tabs_->addTab(QString::fromLatin1(tab));
    }
    status_ = Place(new QLineEdit(p), 1105, units, QRect(7, 246, 328, 8), false);
    status_->setReadOnly(true);

    // Quick tests.
    printButton_ = button(1031, QRect(269, 40, 66, 24));
    button(1027, QRect(269, 69, 66, 24));
    button(1026, QRect(269, 98, 66, 24));
    button(1028, QRect(269, 127, 66, 24));
    button(1083, QRect(269, 156, 66, 24));
    button(1030, QRect(269, 185, 66, 24));

    group(1274, QStringLiteral("Defina o  número  de serie"), QRect(269, 212, 66, 40), false);
    serialEdit_ = Place(new QLineEdit(p), 1157, units, QRect(272, 222, 60, 12), false);
    plusOneBox_ = check(1051, QStringLiteral("+1"), QRect(272, 236, 20, 10));
    button(1069, QRect(295, 236, 37, 12), false);

    // The network panel (CKORVEXDlgNetwork.cpp).
    group(1112, Layout(1112), QRect(123, 40, 140, 120), false);
    const int ipLabels[] = {1113, 1114, 1115, 1116};
    const int ipIds[] = {1010, 1011, 1012, 1013};
    for (int row = 0; row < 4; ++row) {
        label(ipLabels[row], Layout(ipLabels[row]), QRect(128, 52 + row * 16, 50, 10));
        ipFields_[row] = Place(new IpAddressField(p), ipIds[row], units,
                               QRect(180, 52 + row * 16, 78, 12), false);
    }
    const int panelButtons[] = {1014, 1015, 1016, 1017, 1022, 1067};
    for (int index = 0; index < 6; ++index) {
        button(panelButtons[index], QRect(128 + (index % 3) * 44, 118 + (index / 3) * 16, 42, 14),
               false);
    }
    button(1018, QRect(128, 150, 42, 8), false)->setText(QStringLiteral("Ping"));
    label(1213, Layout(1213), QRect(175, 150, 80, 8));

    layout_->setSizeConstraint(QLayout::SetFixedSize);
}
