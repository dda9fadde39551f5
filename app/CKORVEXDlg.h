#pragma once

#include "app/core/AutoSender.h"

#include <QDialog>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class CDropEdit;
class CXPButton;
class IpAddressField;
struct PanelOutput;
class QAbstractButton;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QSocketNotifier;
class QTabBar;
class QVBoxLayout;
class SerialPortList;
class UpDownControl;
class UsbPrinterNotices;
class WindowThreadQueue;

// The main window (dialog 102): port and model, the content box and its send panel, the
// quick tests, the language switch, and the openers of the other windows.
class CKORVEXDlg : public QDialog {
    Q_OBJECT
  public:
    // Windows built elsewhere are opened through buttons and menu commands of this window
    // (1030, 32800, 32835, 32841, 32844, 32845 and the network panel's buttons). Register
    // an opener for a command id before the window is made; it is called with the main
    // window as parent when the button is clicked or the command chosen.
    using Opener = std::function<void(QWidget *mainWindow)>;
    static void RegisterOpener(int commandId, Opener opener);
    // Extra steps of the closing sequence, run after the links are closed and before the
    // monitor socket is closed and the settings are saved (the network monitor is ended
    // this way).
    static void RegisterClosingStep(std::function<void()> step);

    // The window's font ("Sans Serif", 10 points, by the family it resolved to at the
    // start), which its controls inherit; in Chinese and in the full view with the
    // program's Chinese font after it.
    static QFont WindowFont();

    explicit CKORVEXDlg(QWidget *parent = nullptr);
    ~CKORVEXDlg() override;

    // Runs the window as the program does, modal but blocking no other window: the
    // network monitor, a top-level window of its own, stays usable beside it.
    int exec() override;
    // Ends the window: the closing sequence, then the dialog's own end.
    void done(int result) override;

    // The window's state, bound to its controls (ReadControls / WriteControls).
    struct State {
        int portChoice = 3;
        int modelChoice = 2;
        QString content;  // line breaks as CR LF
        bool hex = false;
        QString comName = QStringLiteral("COM1");
        QString lptName = QStringLiteral("LPT1");
        std::array<uint32_t, 4> panelIps{};  // 1010 local, 1011 printer, 1012 new, 1013 id
        int repeatCount = 1;
        bool autoSend = false;
        int autoPeriod = 500;
        bool numbering = false;
        bool timeStamp = false;
        QString clockText;
        QString serialNumber;
        bool serialPlusOne = true;
        struct Tab {
            QString content;
            bool hex = false;
        };
        std::array<Tab, 3> tabs;
        int tab = 0;
    };
    const State &state() const { return state_; }
    const QString &documentPath() const { return documentPath_; }
    // Whether the window shows every control of its layout (menu command 32900).
    bool fullView() const { return fullView_; }
    // Whether the opening's steps that the first paint does not wait for have run: the
    // USB printer's notices and opening, the computer's own address when the network
    // panel is hidden, and the Chinese font in the default font of the other windows
    // follow the window's first paint.
    bool startFinished() const { return startFinished_; }

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

  private:
    // Building (CKORVEXDlgLayout.cpp, CKORVEXDlgMenus.cpp).
    void BuildControls();
    // The menu bar of a language, built and bound when first asked for.
    QMenuBar *LanguageMenu(bool chinese);
    QMenuBar *BuildMenuBar(bool chinese);
    void ConnectHandlers();
    void ConnectMenuCommands(QMenuBar *bar);
    void ConnectOpeners();
    void ConnectMenuOpeners(QMenuBar *bar);
    // Opening and closing (CKORVEXDlg.cpp).
    void OnInitDialog();
    void FinishStart();
    void RunClosingSequence();
    void ReadControls();
    void WriteControls();
    void ShowStatus(const QString &text);
    void ShowStatusText();
    void OnClockTimer();
    void OnCloseTimer();
    void ShowAbout();
    void ShowMenu(QMenuBar *menu);
    QAction *MenuAction(int commandId) const;
    // Port and model (CKORVEXDlgPort.cpp).
    void OnPortRadio(int kind);
    void OnModelRadio(int choice);
    void OnSerialPortChanged();
    void OnParallelPortChanged();
    void OnSpeedChanged();
    void OnFlowChanged();
    void ApplyPortEnables();
    void StartUsbWatcher();
    void OnUsbNotice();
    void OnUsbArrival();
    void OnUsbRemoval();
    // Send panel (CKORVEXDlgSend.cpp).
    void OnPrint();
    void OnHexSwitch();
    void OnRepeatStep(int delta);
    void OnClear();
    void OnAutoSendSwitch();
    void OnTabChanged(int index);
    void ShowEmptyContentMessage();
    void ShowBadHexMessage();
    // Text documents (CKORVEXDlgDocument.cpp).
    void OnNew();
    void OnOpen();
    void OnSave();
    void OnSaveAs();
    void OnClose();
    void OnSelectAll();
    void OnDocumentDropped(const QString &path);
    bool WriteDocument(const QString &path);
    // Quick tests (CKORVEXDlgTests.cpp).
    void OnCutterTest();
    void OnDrawerTest();
    void OnSelfTest();
    void OnFirmwareUpdate();
    void OnSerialNumber();
    // Language (CKORVEXDlgLanguage.cpp).
    void ApplyLanguage(bool chinese);
    void UseHanFontInWindow();
    // Network panel (CKORVEXDlgNetwork.cpp).
    void InitNetworkPanel(bool shown);
    void RefreshLocalIp();
    void WriteIpFields();
    void OnRefreshLocalIp();
    void OnConnectionTest();
    void OnSetNewIp();
    void OnSetId();
    void OnPing();
    // Runs one step of the panel on its worker, with the wait cursor shown and the panel's
    // buttons disabled until it ends.
    void RunPanelStep(std::function<void(const PanelOutput &)> step);
    void SetPanelBusy(bool busy);
    // Enables a button of the panel now, or when the running step ends.
    void EnablePanelButton(int id);
    void EndPanelStep();
    // Full view (CKORVEXDlgFullView.cpp).
    void BuildFullView();
    void ApplyFullView(bool on);
    void OnFullViewSwitch(bool on);

    template <typename Control>
    Control *Find(int id) const {
        return findChild<Control *>(QString::number(id));
    }

    State state_;
    QString documentPath_;
    bool closed_ = false;
    bool startQueued_ = false;
    bool startFinished_ = false;
    bool localIpPending_ = false;  // the local address is looked up after the first paint
    bool hanFontInWindow_ = false;

    QVBoxLayout *layout_ = nullptr;
    QWidget *panel_ = nullptr;
    std::unique_ptr<QMenuBar> chineseMenu_;
    std::unique_ptr<QMenuBar> englishMenu_;
    QMenuBar *shownMenu_ = nullptr;

    QButtonGroup *portGroup_ = nullptr;
    QButtonGroup *modelGroup_ = nullptr;
    QComboBox *parallelList_ = nullptr;
    SerialPortList *serialList_ = nullptr;
    QComboBox *speedList_ = nullptr;
    QComboBox *flowList_ = nullptr;
    CDropEdit *content_ = nullptr;
    QLineEdit *status_ = nullptr;
    QCheckBox *hexBox_ = nullptr;
    QLineEdit *repeatEdit_ = nullptr;
    QCheckBox *autoSendBox_ = nullptr;
    QLineEdit *periodEdit_ = nullptr;
    QCheckBox *cutBox_ = nullptr;
    QCheckBox *numberingBox_ = nullptr;
    QCheckBox *timeStampBox_ = nullptr;
    QLabel *clockLabel_ = nullptr;
    QLabel *creditLabel_ = nullptr;
    QWidget *banner_ = nullptr;
    QTabBar *tabs_ = nullptr;
    QLineEdit *serialEdit_ = nullptr;
    QCheckBox *plusOneBox_ = nullptr;
    std::array<IpAddressField *, 4> ipFields_{};
    CXPButton *printButton_ = nullptr;

    QTimer closeTimer_;  // timer 1
    QTimer clockTimer_;  // timer 2
    std::unique_ptr<UsbPrinterNotices> usbWatcher_;
    QPointer<QSocketNotifier> usbNotifier_;
    bool cutFlag_ = false;
    std::unique_ptr<AutoSender> autoSender_;
    // The automatic sender's reports reach the window thread through this queue.
    WindowThreadQueue *autoSendReports_ = nullptr;

    std::thread panelWorker_;
    // The worker's reports are delivered through this object; deleting it drops those
    // not yet delivered.
    QObject *panelEvents_ = nullptr;
    bool panelBusy_ = false;
    std::vector<std::pair<QAbstractButton *, bool>> panelEnables_;

    struct FullViewPlacement {
        QWidget *control;
        QRect baseGeometry;
        bool baseShown;
        QRect fullGeometry;
    };
    std::vector<FullViewPlacement> fullViewPlacements_;
    bool fullView_ = false;
};
