// Opening, state binding, timers, closing and the About box of the main window.
#include "app/CKORVEXDlg.h"

#include "app/CAboutDlg.h"
#include "app/SerialPortList.h"
#include "app/StartFont.h"
#include "app/core/MainCommands.h"
#include "app/core/MainKeys.h"
#include "app/core/MainTexts.h"
#include "controls/CDropEdit.h"
#include "controls/CXPButton.h"
#include "controls/HanFont.h"
#include "controls/LongStep.h"
#include "controls/MainStatusLine.h"
#include "controls/MessageBox.h"
#include "controls/Resources.h"
#include "controls/WindowThreadQueue.h"
#include "link/Link.h"
#include "link/ProgramState.h"
#include "link/Settings.h"
#include "link/StatusText.h"
#include "net/IpAddressField.h"
#include "platform/Clock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTabBar>
#include <QVBoxLayout>

#include <map>
#include <vector>

namespace {
constexpr int kClockPeriodMs = 1000;
constexpr int kClosingWaitMs = 1200;
// Field 1012's value when the window opens: 192.168.1.100.
constexpr uint32_t kInitialNewIp = 0xC0A80164;

// The map is a function-local static, so it exists at first use even when a static initialiser in
// another file registers an opener before this file's own globals are ready.
std::map<int, CKORVEXDlg::Opener> &Openers() {
    static std::map<int, CKORVEXDlg::Opener> openers;
    return openers;
}

// Made on first use like the opener map; the vector keeps the order of registration, in which the
// closing sequence runs the steps.
std::vector<std::function<void()>> &ClosingSteps() {
    static std::vector<std::function<void()>> steps;
    return steps;
}

// A drop-down list bound to a text: selecting takes the first entry that begins with the
// text, as a list without an edit part does.
void SelectByPrefix(QComboBox *list, const QString &text) {
    // The first match wins: "LPT1" would take an entry "LPT10" standing before "LPT1". An empty
    // text matches the first entry, since every string begins with it.
    for (int index = 0; index < list->count(); ++index) {
        if (list->itemText(index).startsWith(text, Qt::CaseInsensitive)) {
            list->setCurrentIndex(index);
            return;
        }
    }
    // Nothing matched, so the list shows no selection. For the parallel port list, ReadControls
    // takes this as the sign to keep the loaded name.
    list->setCurrentIndex(-1);
}
}  // namespace

// A second opener for the same id replaces the first in the map; buttons and actions already
// connected keep the copy they were given.
void CKORVEXDlg::RegisterOpener(int commandId, Opener opener) {
    Openers()[commandId] = std::move(opener);
}

void CKORVEXDlg::RegisterClosingStep(std::function<void()> step) {
    ClosingSteps().push_back(std::move(step));
}

// The order of the build calls matters: the full view records the geometry of controls that must
// already exist, the openers are connected to buttons found by name, and OnInitDialog writes the
// loaded settings into the finished controls.
CKORVEXDlg::CKORVEXDlg(QWidget *parent) : QDialog(parent) {
    // Shared state when the window object is made; the settings replace the language.
    IsChinese = true;
    setWindowTitle(QString::fromUtf16(kWindowCaption));
    state_.panelIps[2] = kInitialNewIp;
    state_.clockText = QString::fromUtf16(kClockLayoutText);
    // Widgets may be touched only on the window's thread, so the sender's reports are posted to
    // this queue and shown from there. The callback holds its own poster and copies the text into
    // the posted call.
    autoSendReports_ = new WindowThreadQueue(this);
    autoSender_ = std::make_unique<AutoSender>(
        [](const uint8_t *bytes, int32_t length) { return SendToPrinter(bytes, length); },
        [this, post = autoSendReports_->poster()](const std::u16string &text) {
            post([this, text] { ShowStatus(QString::fromStdU16String(text)); });
        });
    closeTimer_.setTimerType(Qt::PreciseTimer);
    connect(&closeTimer_, &QTimer::timeout, this, &CKORVEXDlg::OnCloseTimer);
    connect(&clockTimer_, &QTimer::timeout, this, &CKORVEXDlg::OnClockTimer);

    BuildControls();
    BuildFullView();
    ConnectHandlers();
    ConnectOpeners();
    RegisterMainStatusLine(status_);
    OnInitDialog();
}

// Does its own clean-up, so a window destroyed without passing through done() also ends its panel
// step and sender while the members they use still exist.
CKORVEXDlg::~CKORVEXDlg() {
    EndPanelStep();
    RegisterMainStatusLine(nullptr);
    autoSender_.reset();
    // A QPointer turns null when its object is deleted, so this does nothing after the closing
    // sequence has already deleted the notifier.
    delete usbNotifier_;
    // Both menu bars are owned by unique_ptr members, but the shown one also has a Qt parent.
    // Detaching it leaves the smart pointer as its one owner.
    if (shownMenu_ != nullptr) {
        layout_->setMenuBar(nullptr);
        shownMenu_->setParent(nullptr);
    }
}

void CKORVEXDlg::OnInitDialog() {
    setWindowIcon(ProgramIcon());
    ChangeLinkSettings([](LinkState &link) { link.totalSent = 0; });
    flowList_->setCurrentIndex(2);
    OnFlowChanged();
    serialList_->refresh();

    const bool fullView = ReadKey(keys::kFullView) != 0;
    InitNetworkPanel(fullView);
    const MainSettings settings = LoadMainSettings();
    state_.panelIps[1] = settings.printerIp;
    state_.comName = QString::fromStdU16String(settings.comName);
    state_.lptName = QString::fromStdU16String(settings.lptName);
    state_.portChoice = settings.portSelect;
    state_.modelChoice = settings.printerSelect;
    ChangeLinkSettings([&](LinkState &link) { link.baudRate = settings.baudRate; });
    WriteControls();

    // The settings went into the controls and are now read back, so the model and link settings
    // below start from what the controls hold after the write, not from the raw file values.
    ReadControls();
    ModelIndex = state_.modelChoice;
    ChangeLinkSettings([this](LinkState &link) {
        link.portKind = static_cast<PortKind>(state_.portChoice);
        link.comName = state_.comName.toStdU16String();
        link.lptName = state_.lptName.toStdU16String();
        link.printerIp = state_.panelIps[1];
        link.monitorIp = state_.panelIps[1];
        link.panelPrinterIp = state_.panelIps[1];
    });
    // The rate is matched by its decimal text: 9600 selects the first entry beginning with "9600",
    // and a rate the list lacks leaves it without a selection.
    SelectByPrefix(speedList_, QString::number(LinkSettings().baudRate));
    ApplyPortEnables();

    ReadControls();
    ShowMenu(LanguageMenu(false));
    WriteControls();

    SetStatusText(kStartStatus);
    state_.content = QString::fromUtf16(kStartContent);
    WriteControls();
    ShowStatusText();

    QFont credit(QStringLiteral("Arial"));
    credit.setPixelSize(24);
    credit.setWeight(QFont::Normal);
    creditLabel_->setFont(credit);
    QPalette blue = creditLabel_->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 132));
    creditLabel_->setPalette(blue);

    clockTimer_.start(kClockPeriodMs);
    state_.tab = 0;

    // Must follow ShowMenu, because the full view's check mark is set only in menu bars that are
    // already built.
    ApplyFullView(fullView);
}

// The first paint does not wait for what it does not show: the USB printer's notices and
// its opening, the hidden network panel's local address and the usual default font, with
// the Chinese font, for the other windows follow its paint pass.
void CKORVEXDlg::paintEvent(QPaintEvent *event) {
    QDialog::paintEvent(event);
    if (!startQueued_) {
        // Set before the timer starts, so later paints queue nothing more. The zero timeout runs
        // FinishStart once control is back in the event loop.
        startQueued_ = true;
        QTimer::singleShot(0, this, &CKORVEXDlg::FinishStart);
    }
}

void CKORVEXDlg::FinishStart() {
    // The window may be closed between its first paint and this call; the ports are closed by then
    // and must not be opened again.
    if (closed_) {
        return;
    }
    if (localIpPending_) {
        localIpPending_ = false;
        RefreshLocalIp();
        ipFields_[0]->setAddress(state_.panelIps[0]);
    }
    UseHanFontInDefaultFont(TakeUsualDefaultFont());
    StartUsbWatcher();
    RunLongStep(this, [](LongStep &) { OpenUsbPrinterIfClosed(); });
    startFinished_ = true;
}

// Copies the controls into state_. A list without a selection, an incomplete address or an
// unreadable number leaves the earlier value in place, so half-typed input does not replace it.
void CKORVEXDlg::ReadControls() {
    state_.portChoice = portGroup_->checkedId();
    state_.modelChoice = modelGroup_->checkedId();
    state_.content = content_->CrLfText();
    state_.hex = hexBox_->isChecked();
    // A name the list does not hold keeps the one loaded, so it is not lost at exit.
    if (serialList_->currentIndex() >= 0) {
        state_.comName = serialList_->currentName();
    }
    if (parallelList_->currentIndex() >= 0) {
        state_.lptName = parallelList_->currentText();
    }
    for (size_t field = 0; field < ipFields_.size(); ++field) {
        if (ipFields_[field]->hasAcceptableInput()) {
            state_.panelIps[field] = ipFields_[field]->address();
        }
    }
    // Just the panel's copy of the address follows each read; printerIp, the one saved at exit, is
    // not changed here.
    ChangeLinkSettings([this](LinkState &link) { link.panelPrinterIp = state_.panelIps[1]; });
    bool number = false;
    const int repeat = repeatEdit_->text().toInt(&number);
    if (number) {
        state_.repeatCount = repeat;
    }
    state_.autoSend = autoSendBox_->isChecked();
    // A period of 500 is taken, while 0, 70000 or an empty box leaves autoPeriod as it was.
    const int period = periodEdit_->text().toInt(&number);
    if (number && period >= 1 && period <= 65535) {
        state_.autoPeriod = period;
    }
    state_.numbering = numberingBox_->isChecked();
    state_.timeStamp = timeStampBox_->isChecked();
    state_.clockText = clockLabel_->text();
    state_.serialNumber = serialEdit_->text();
    state_.serialPlusOne = plusOneBox_->isChecked();
}

// The counterpart of ReadControls. It writes the whole state, so edits not yet read are
// overwritten; call ReadControls first where they must be kept.
void CKORVEXDlg::WriteControls() {
    if (QAbstractButton *port = portGroup_->button(state_.portChoice)) {
        port->setChecked(true);
    } else if (QAbstractButton *checked = portGroup_->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted for a moment. With no button checked, ReadControls then reads a port choice of
        // -1.
        portGroup_->setExclusive(false);
        checked->setChecked(false);
        portGroup_->setExclusive(true);
    }
    if (QAbstractButton *model = modelGroup_->button(state_.modelChoice)) {
        model->setChecked(true);
    }
    // An equal text is not set again, so a write meant for other controls leaves the content box
    // untouched.
    if (content_->CrLfText() != state_.content) {
        content_->SetCrLfText(state_.content);
    }
    hexBox_->setChecked(state_.hex);
    serialList_->selectName(state_.comName);
    SelectByPrefix(parallelList_, state_.lptName);
    WriteIpFields();
    repeatEdit_->setText(QString::number(state_.repeatCount));
    autoSendBox_->setChecked(state_.autoSend);
    periodEdit_->setText(QString::number(state_.autoPeriod));
    numberingBox_->setChecked(state_.numbering);
    timeStampBox_->setChecked(state_.timeStamp);
    clockLabel_->setText(state_.clockText);
    serialEdit_->setText(state_.serialNumber);
    plusOneBox_->setChecked(state_.serialPlusOne);
}

void CKORVEXDlg::ShowStatus(const QString &text) {
    status_->setText(text);
}

void CKORVEXDlg::ShowStatusText() {
    ShowStatus(QString::fromStdU16String(StatusText()));
}

void CKORVEXDlg::OnCloseTimer() {
    // A QTimer repeats unless told otherwise; stopping it first makes one start close the ports
    // once.
    closeTimer_.stop();
    CloseAllPorts();
}

void CKORVEXDlg::OnClockTimer() {
    // The text is kept in state_ as well, since WriteControls would otherwise put an older time
    // back into the label.
    state_.clockText = QString::fromStdU16String(FormatClockText(ClockNow()));
    clockLabel_->setText(state_.clockText);
}

void CKORVEXDlg::ShowAbout() {
    CAboutDlg about(this);
    about.exec();
}

void CKORVEXDlg::keyPressEvent(QKeyEvent *event) {
    // The keypad's Enter comes with the keypad modifier; it is the same Enter key.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && modifiers == Qt::NoModifier) {
        // A focused push button takes Enter as its click; anywhere else Enter ends the
        // window as its default action does.
        for (QPushButton *button : findChildren<QPushButton *>()) {
            if (button->isDefault() && button->isVisible()) {
                QDialog::keyPressEvent(event);
                return;
            }
        }
        accept();
        return;
    }
    // Other keys, and Enter with Shift or Ctrl, get QDialog's own handling; Escape there calls
    // reject(), which also ends in done().
    QDialog::keyPressEvent(event);
}

int CKORVEXDlg::exec() {
    // Without a parent, a window-modal dialog blocks nothing; an application-modal one
    // would take every click away from the network monitor.
    setWindowModality(Qt::WindowModal);
    return QDialog::exec();
}

// accept(), reject() and the title bar's close button all arrive here. The flag is set before the
// sequence runs, so a second call, even one made meanwhile, does not repeat it.
void CKORVEXDlg::done(int result) {
    if (!closed_) {
        closed_ = true;
        RunClosingSequence();
    }
    QDialog::done(result);
}

// The order is the point: first the workers end, then their undelivered reports and the timers go,
// then the ports close, and the settings are saved once nothing is left running that could change
// them.
void CKORVEXDlg::RunClosingSequence() {
    // The workers must not outlive the window they report to; a send of the automatic
    // sender and a step of the network panel may still take a while.
    autoSender_->SetRunning(false);
    RunLongStep(this, [this](LongStep &) {
        autoSender_->WaitForWorker();
        EndPanelStep();
    });
    delete panelEvents_;
    panelEvents_ = nullptr;
    SetPanelBusy(false);
    closeTimer_.stop();
    clockTimer_.stop();

    CloseAllPorts();
    // The notifier goes before the watcher, as a Qt socket notifier should be gone before the
    // descriptor it watches is closed.
    delete usbNotifier_;
    usbWatcher_.reset();
    for (const auto &step : ClosingSteps()) {
        step();
    }
    // The monitor socket belongs to the network monitor's worker, which the steps above
    // have ended.
    CloseMonitorSocket();

    // Takes the last edits of names and choices into the saved settings. The printer address and
    // speed come from the link settings instead, so an address that reached only panelPrinterIp is
    // not saved.
    ReadControls();
    MainSettings settings;
    const LinkState link = LinkSettings();
    settings.printerIp = link.printerIp;
    settings.baudRate = link.baudRate;
    settings.comName = state_.comName.toStdU16String();
    settings.lptName = state_.lptName.toStdU16String();
    settings.portSelect = state_.portChoice;
    settings.printerSelect = state_.modelChoice;
    settings.language = IsChinese ? 1 : 0;
    // A failed save is reported with the file's path, but closing goes on.
    if (!SaveMainSettings(settings)) {
        MessageBox::show(this, QString::fromUtf16(Pick(u"设置文件保存失败: ",
                                                       u"The settings could not be saved to ")) +
                                   QString::fromStdString(SettingsPath()));
    }
    // Holds the end back by 1.2 seconds, before done() goes on to QDialog::done.
    RunLongStep(this, [](LongStep &step) { step.Pause(kClosingWaitMs); });
}

// Controls carry their id as object name, so the opener for 1030 is bound to the button named
// "1030". Ids without a button are skipped here; they may belong to menu commands.
void CKORVEXDlg::ConnectOpeners() {
    for (const auto &[id, opener] : Openers()) {
        const QString name = QString::number(id);
        // A named copy, because C++17 does not let a lambda capture a structured binding; the
        // connection then no longer depends on the map.
        const Opener open = opener;
        if (auto *button = findChild<QAbstractButton *>(name)) {
            connect(button, &QAbstractButton::clicked, this, [this, open] { open(this); });
        }
    }
}

// Binds one bar at a time, since each language's bar is built when first asked for. Call it once
// per bar: a second call would connect the openers twice and run them twice per command.
void CKORVEXDlg::ConnectMenuOpeners(QMenuBar *bar) {
    for (const auto &[id, opener] : Openers()) {
        const Opener open = opener;
        if (auto *action = bar->findChild<QAction *>(QString::number(id))) {
            connect(action, &QAction::triggered, this, [this, open] { open(this); });
        }
    }
}
