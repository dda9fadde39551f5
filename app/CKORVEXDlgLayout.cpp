// The controls of dialog 102, placed in dialog units of the window's font.
#include "app/CKORVEXDlg.h"
#include "app/CKORVEXDlgIds.h"

#include "app/DialogUnits.h"
#include "app/SerialPortList.h"
#include "app/UpDownControl.h"
#include "app/core/MainCommands.h"
#include "app/core/MainTexts.h"
#include "controls/CDropEdit.h"
#include "controls/CXPButton.h"
#include "controls/HanFont.h"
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
        // The brush repeats the bitmap at its own size from the box's top left corner, so a larger
        // box shows more copies and a smaller one cuts the picture off; nothing is scaled.
        painter.fillRect(rect(), QBrush(picture_));
    }

  private:
    QPixmap picture_;
};

// Gives a new control its id, its place and its visibility, and hands it back with its own type so
// that the caller can keep or adjust it. The rectangle is in dialog units relative to the
// control's parent; the parent passed to the control's constructor owns it.
template <typename Control>
Control *Place(Control *control, int id, const DialogUnits &units, QRect unitsRect,
               bool shown = true) {
    WithId(control, id);
    control->setGeometry(
        units.Rect(unitsRect.x(), unitsRect.y(), unitsRect.width(), unitsRect.height()));
    // Set explicitly for both cases: a child hidden this way stays hidden when the window is
    // shown, while one set visible appears together with it.
    control->setVisible(shown);
    return control;
}

QString Layout(int id) {
    return QString::fromUtf16(LayoutText(id));
}
}  // namespace

// "Sans Serif" by the family it resolved to at the start, so that the window's text does
// not resolve the alias again. No style hint: fontconfig takes "Sans Serif" for
// sans-serif either way, and asked for as Qt's own default font is, the window's font
// with the Chinese font after it (UseHanFontInWindow) shares the fallbacks Qt looks up
// for the family with that font instead of having them looked up once more.
QFont CKORVEXDlg::WindowFont() {
    return QFont(ResolvedFamily(QStringLiteral("Sans Serif")), 10);
}

// Creates all the controls as direct children of one panel. A group box is only a frame behind its
// controls, not their parent, so positions count from the panel's corner and hiding a group leaves
// its controls shown. Creation order matters: a later sibling lies above an earlier one, so each
// frame comes before what it surrounds, and the default Tab order follows it too. Members are kept
// for the controls used directly; the rest are found by id.
void CKORVEXDlg::BuildControls() {
    const QFont font = WindowFont();
    setFont(font);
    // Measured from the same font the window has just been given, so that the rectangles grow with
    // the text they hold.
    const DialogUnits units(font);

    // Holds just the panel and, through ShowMenu, the menu bar. The bar takes its height above the
    // panel, so a change of menu moves the panel as a whole and no control inside it.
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
    // Labels made here start hidden, as do the check boxes below; there is no flag for it as in
    // the other helpers.
    auto label = [&](int id, const QString &text, QRect at) {
        return Place(new QLabel(text, p), id, units, at, false);
    };
    auto check = [&](int id, const QString &text, QRect at) {
        return Place(new QCheckBox(text, p), id, units, at, false);
    };

    // Banner and the hidden labels of the layout.
    banner_ = Place(new PictureBox(ProgramBitmap(kBitmapMainBanner), p), kBannerPicture, units,
                    QRect(7, 4, 328, 32));
    // Both labels lie at height 240, partly on the area of the content field, which reaches from
    // 40 to 246.
    creditLabel_ = label(kCreditLabel, Layout(kCreditLabel), QRect(190, 240, 145, 12));
    clockLabel_ = label(kClockLabel, QString::fromUtf16(kClockLayoutText), QRect(7, 240, 100, 10));

    // Port and model.
    group(kPortGroup, Layout(kPortGroup), QRect(7, 40, 110, 34));
    // All the radios share one parent, so Qt would treat them as a single exclusive set. The two
    // button groups keep the port choice apart from the model choice.
    portGroup_ = new QButtonGroup(this);
    // LPT and COM share one place and USB and LAN another, so only one of each pair can be shown
    // at a time.
    portGroup_->addButton(radio(kLptRadio, Layout(kLptRadio), QRect(14, 54, 40, 12), false), 0);
    portGroup_->addButton(radio(kComRadio, Layout(kComRadio), QRect(14, 54, 44, 12), true), 1);
    portGroup_->addButton(radio(kUsbRadio, QStringLiteral("USB"), QRect(62, 54, 44, 12), true), 2);
    portGroup_->addButton(radio(kLanRadio, Layout(kLanRadio), QRect(62, 54, 44, 12), false), 3);

    group(kModelGroup, Layout(kModelGroup), QRect(7, 80, 110, 34));
    // All four models lie on the same spot and only choice 2 is shown.
    modelGroup_ = new QButtonGroup(this);
    modelGroup_->addButton(
        radio(kPos58Radio, QStringLiteral("POS-58"), QRect(14, 94, 90, 12), false), 0);
    modelGroup_->addButton(
        radio(kPos76Radio, QStringLiteral("POS-76"), QRect(14, 94, 90, 12), false), 1);
    modelGroup_->addButton(
        radio(kMireloRadio, QStringLiteral("MIRELO"), QRect(14, 94, 90, 12), true), 2);
    modelGroup_->addButton(
        radio(kQx418Radio, QStringLiteral("QUVRA QX-418+"), QRect(14, 94, 90, 12), false), 3);

    group(kSerialGroup, Layout(kSerialGroup), QRect(7, 120, 110, 90));
    serialList_ = Place(new SerialPortList(p), kSerialPortCombo, units, QRect(14, 136, 96, 14));
    speedList_ = Place(new QComboBox(p), kBaudCombo, units, QRect(14, 160, 96, 14));
    // OnSpeedChanged turns the list position back into a rate, so the items have to keep the order
    // of kBaudRates.
    for (uint32_t rate : kBaudRates) {
        speedList_->addItem(QString::number(rate));
    }
    flowList_ = Place(new QComboBox(p), kFlowCombo, units, QRect(14, 184, 96, 14));
    // The position of a line is what OnFlowChanged passes on, so the order of the lines carries
    // the meaning, not their wording.
    flowList_->addItems(ListLines(kFlowControlLines));

    group(kParallelGroup, Layout(kParallelGroup), QRect(7, 214, 110, 24), false);
    parallelList_ =
        Place(new QComboBox(p), kParallelPortCombo, units, QRect(14, 222, 96, 14), false);
    // Ports count from 1, and the item text is itself the port name that OnParallelPortChanged
    // opens.
    for (int number = 1; number <= kParallelPortCount; ++number) {
        parallelList_->addItem(QString::fromStdU16String(ParallelPortName(number)));
    }

    // Content and the hidden send panel around it.
    content_ = Place(new CDropEdit(p), kContentEdit, units, QRect(123, 40, 140, 206));
    content_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows of the send panel start at 214, inside the content field that ends at 246. Shown at
    // these places they would cover the lower part of the text.
    label(kContentLabel, Layout(kContentLabel), QRect(123, 214, 40, 10));
    label(kRepeatLabel, Layout(kRepeatLabel), QRect(123, 226, 20, 10));
    repeatEdit_ = Place(new QLineEdit(p), kRepeatEdit, units, QRect(145, 226, 24, 12), false);
    // The validator limits what is typed, not what setText puts in, and the field can still be
    // empty when it is read. The edit owns the validator.
    repeatEdit_->setValidator(new QIntValidator(0, kMostRepeats, repeatEdit_));
    // Starts at 169, the right edge of the repeat field (145 + 24), so the two look like one
    // control.
    Place(new UpDownControl(p), kRepeatSpin, units, QRect(169, 226, 8, 12), false);
    hexBox_ = check(kHexCheck, QStringLiteral("HEX"), QRect(180, 226, 30, 10));
    Place(new CXPButton(Layout(kClearButton), p), kClearButton, units, QRect(212, 226, 30, 12),
          false);
    autoSendBox_ = check(kAutoSendCheck, Layout(kAutoSendCheck), QRect(123, 238, 45, 10));
    label(kPeriodLabel, Layout(kPeriodLabel), QRect(170, 238, 20, 10));
    periodEdit_ = Place(new QLineEdit(p), kPeriodEdit, units, QRect(190, 238, 30, 12), false);
    // Zero is outside the range but can still stand in the field while typing, as can an empty
    // text.
    periodEdit_->setValidator(new QIntValidator(1, 65535, periodEdit_));
    label(kMillisecondsLabel, QStringLiteral("ms"), QRect(222, 238, 12, 10));
    cutBox_ = check(kCutPaperCheck, Layout(kCutPaperCheck), QRect(236, 238, 40, 10));
    numberingBox_ = check(kNumberingCheck, QStringLiteral("NO."), QRect(236, 226, 30, 10));
    timeStampBox_ = check(kTimeStampCheck, QString(), QRect(268, 226, 10, 10));
    tabs_ = Place(new QTabBar(p), kContentTabs, units, QRect(123, 28, 140, 12), false);
    for (const char *tab : {"  1", "  2", "  3"}) {
        tabs_->addTab(QString::fromLatin1(tab));
    }
    status_ = Place(new QLineEdit(p), kStatusEdit, units, QRect(7, 246, 328, 8), false);
    status_->setReadOnly(true);

    // Quick tests.
    printButton_ = button(kPrintButton, QRect(269, 40, 66, 24));
    // The large buttons are 24 high and 29 apart, which leaves gaps of 5 units; the last one ends
    // at 209, just above the serial number group at 212.
    button(kCutterTestButton, QRect(269, 69, 66, 24));
    button(kDrawerTestButton, QRect(269, 98, 66, 24));
    button(kSelfTestButton, QRect(269, 127, 66, 24));
    button(kFirmwareUpdateButton, QRect(269, 156, 66, 24));
    button(kAdvancedButton, QRect(269, 185, 66, 24));

    group(kSerialNumberGroup, QStringLiteral("Defina o  número  de serie"), QRect(269, 212, 66, 40),
          false);
    serialEdit_ = Place(new QLineEdit(p), kSerialNumberEdit, units, QRect(272, 222, 60, 12), false);
    plusOneBox_ = check(kSerialPlusOneCheck, QStringLiteral("+1"), QRect(272, 236, 20, 10));
    button(kWriteSerialNumberButton, QRect(295, 236, 37, 12), false);

    // The network panel (CKORVEXDlgNetwork.cpp).
    group(kNetworkGroup, Layout(kNetworkGroup), QRect(123, 40, 140, 120), false);
    // Both arrays run in the order of panelIps: local, printer and new address, then the new ID,
    // which is entered in an address field as well. The rows lie at 52, 68, 84 and 100.
    const int ipLabels[] = {kLocalIpLabel, kPrinterIpLabel, kNewIpLabel, kNewIdLabel};
    const int ipIds[] = {kLocalIpField, kPrinterIpField, kNewIpField, kNewIdField};
    for (int row = 0; row < 4; ++row) {
        label(ipLabels[row], Layout(ipLabels[row]), QRect(128, 52 + row * 16, 50, 10));
        ipFields_[row] = Place(new IpAddressField(p), ipIds[row], units,
                               QRect(180, 52 + row * 16, 78, 12), false);
    }
    const int panelButtons[] = {kRefreshLocalIpButton, kConnectionTestButton, kSetNewIpButton,
                                kSetIdButton,          kAutoIpButton,         kNetMonitorButton};
    // Fills a grid of three columns and two rows. Index 4, for example, is column 1 of row 1 and
    // lands at 128 + 44 = 172 and 118 + 16 = 134.
    for (int index = 0; index < 6; ++index) {
        button(panelButtons[index], QRect(128 + (index % 3) * 44, 118 + (index / 3) * 16, 42, 14),
               false);
    }
    // The helper first sets the text from the layout table; the fixed name then replaces it.
    button(kPingButton, QRect(128, 150, 42, 8), false)->setText(QStringLiteral("Ping"));
    label(kIdHintLabel, Layout(kIdHintLabel), QRect(175, 150, 80, 8));

    // The window takes exactly the size of the panel plus menu bar and cannot be dragged larger. A
    // change of either one's size resizes the window with it.
    layout_->setSizeConstraint(QLayout::SetFixedSize);
}
