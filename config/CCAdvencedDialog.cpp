/*
 * Builds the advanced settings window and turns its choices into printer commands. The constructor
 * lays out the shown rows, then the hidden ones, and connects the buttons to lambdas that build
 * one command, to methods for work with more steps, or to openers that run another window modally.
 * Commands go out through SendInLongStep, and a file through RunLongStep. Several command builders
 * receive a combo box's line index rather than its text, so the order of the lines in those lists
 * matters as much as their wording. Opening the window also sets the program-wide IsChinese to
 * false.
 */
#include "config/CCAdvencedDialog.h"

#include "config/BluetoothSetting.h"
#include "config/CBlackMark.h"
#include "config/CDIPsetDialog.h"
#include "config/CP58DipSetting.h"
#include "config/CP80DIPSetting.h"
#include "config/DlgSettingSavePaper.h"
#include "controls/EnterKey.h"
#include "controls/IniReport.h"
#include "controls/LongStep.h"
#include "config/qr/CBarCodeDialog.h"
#include "controls/MainStatusLine.h"
#include "config/core/AdvancedCommands.h"
#include "config/core/ConfigKeys.h"
#include "config/core/ConfigTexts.h"
#include "config/core/DialogNumbers.h"
#include "controls/CXPButton.h"
#include "controls/FileDialog.h"
#include "controls/ListLines.h"
#include "controls/MessageBox.h"
#include "controls/Resources.h"
#include "imaging/CDlg1d76.h"
#include "imaging/CDlgNvlogo2.h"
#include "imaging/CLogoDialog.h"
#include "imaging/OpenLogoWindow.h"
#include "link/Link.h"
#include "link/ProgramState.h"
#include "link/StatusText.h"
#include "controls/WindowOpeners.h"
#include "platform/RegularFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>

namespace {

// The result of SendInLongStep is dropped, so a caller that must know whether the send succeeded
// has to call it directly.
void Send(QWidget *window, const Block &block) {
    SendInLongStep(window, block);
}

// The start line counts from 0, so 4 in a list made by Numbers(1, n) preselects the number 5.
QComboBox *Combo(int id, const QStringList &items, int start) {
    auto *combo = WithId(new QComboBox, id);
    combo->addItems(items);
    combo->setCurrentIndex(start);
    return combo;
}

// Both ends are included: Numbers(1, 3) gives 1, 2 and 3, and a first above last gives an empty
// list. With first at 1, the line index is one less than the number shown.
QStringList Numbers(int first, int last) {
    QStringList numbers;
    for (int n = first; n <= last; ++n) {
        numbers << QString::number(n);
    }
    return numbers;
}

// The dialog lives on the stack and exec blocks until it is closed, so a click gets a fresh
// window. Extra arguments follow the parent to the constructor, which is how CBlackMark gets its
// mode.
template <typename Dialog, typename... Arguments>
void Open(QWidget *parent, Arguments... arguments) {
    Dialog dialog(parent, arguments...);
    dialog.exec();
}

// The logo windows are recorded as the open logo window while they run.
template <typename Dialog>
void OpenRecordedLogoWindow(QWidget *parent) {
    Dialog dialog(parent);
    SetOpenLogoWindow(&dialog);
    dialog.exec();
}

}  // namespace

// Controls that a handler reads later are kept in members; the buttons are locals, since only the
// connect calls below need them. The layout makes the dialog the parent of what is added.
CCAdvencedDialog::CCAdvencedDialog(QWidget *parent) : KorvexDialog(parent) {
    setWindowTitle(QStringLiteral("Quvra Panel Printer Tools"));
    setWindowIcon(ProgramIcon());
    auto *grid = new QGridLayout(this);
    int row = 0;
    auto *banner = new QLabel;
    banner->setPixmap(ProgramBitmap(kBitmapWindowBanner));
    grid->addWidget(banner, row++, 0, 1, 5);
    auto label = [](int id, const QString &text) { return WithId(new QLabel(text), id); };
    auto button = [](int id, const QString &text) { return WithId(new CXPButton(text), id); };
    // An explicitly hidden widget stays hidden when its parent is shown, and the grid gives it no
    // space. The result is a plain QWidget pointer, so a control that is needed by its own type is
    // stored before it is passed in here.
    auto hidden = [](QWidget *widget) {
        widget->hide();
        return widget;
    };

    auto *logo = button(1083, QStringLiteral("Download Logotipo"));
    grid->addWidget(label(1200, QStringLiteral("Logotipo NV")), row, 0);
    grid->addWidget(logo, row++, 1);

    auto *qr = button(1026, QStringLiteral("Imprimir QRCode"));
    grid->addWidget(label(1207, QStringLiteral("Teste QRCode")), row, 0);
    grid->addWidget(qr, row++, 1);

    auto *blackMark = button(1036, QStringLiteral("Definir Marca Negra"));
    grid->addWidget(label(1210, QStringLiteral("Marca Negra")), row, 0);
    grid->addWidget(blackMark, row++, 1);

    auto *p80 = button(1030, QStringLiteral("Configurar"));
    grid->addWidget(label(1206, QStringLiteral("Configurações Gerais")), row, 0);
    grid->addWidget(p80, row++, 1);

    auto *usb = button(1033, QStringLiteral("USB"));
    auto *emulatedCom = button(1034, QStringLiteral("Emular COM"));
    grid->addWidget(label(1209, QStringLiteral("Definição\u00A0de\u00A0Interface")), row, 0);
    grid->addWidget(usb, row, 1);
    grid->addWidget(emulatedCom, row++, 2);

    auto *widthButton = button(1039, QStringLiteral("Definir"));
    width_ = Combo(1021, ListLines(kPrintWidthLines), 0);
    grid->addWidget(label(1212, QStringLiteral("Largura\u00A0de\u00A0lmpressão")), row, 0);
    grid->addWidget(width_, row, 1);
    grid->addWidget(widthButton, row++, 2);

    auto *barcodeButton = button(1067, QStringLiteral("Imprimir"));
    barcodeType_ = Combo(1010, ListLines(kBarcodeTypeLines), 2);
    barcodeHeight_ = Combo(1011, Numbers(1, kBarcodeHeightLines), kBarcodeHeightStartLine);
    grid->addWidget(label(1201, QStringLiteral("Impressão Barcode")), row, 0);
    grid->addWidget(barcodeType_, row, 1);
    grid->addWidget(label(1141, QStringLiteral("Altura")), row, 2);
    grid->addWidget(barcodeHeight_, row, 3);
    grid->addWidget(barcodeButton, row++, 4);

    auto *chartButton = button(1018, QStringLiteral("Teste"));
    auto *codePageButton = button(1017, QStringLiteral("Definir"));
    // The kCodePageListEnd entry closes the list and is not shown. Lines are added without gaps or
    // reordering, so line n of the combo box is entry n of CodePageList, and sendCodePage depends
    // on that.
    QStringList codePages;
    for (const CodePageEntry &entry : CodePageList()) {
        if (entry.code == kCodePageListEnd) {
            break;
        }
        codePages << QString::fromStdU16String(std::u16string(entry.label));
    }
    codePage_ = Combo(1007, codePages, 3);
    grid->addWidget(label(1199, QStringLiteral("Selecionar Code Page")), row, 0);
    grid->addWidget(codePage_, row, 1);
    grid->addWidget(chartButton, row, 2);
    grid->addWidget(codePageButton, row++, 3);

    auto *speedButton = button(1035, QStringLiteral("Definir"));
    speed_ = Combo(1020, ListLines(kSerialSpeedLines), 1);
    grid->addWidget(label(1205, QStringLiteral("Selecionar Baude Rate")), row, 0);
    grid->addWidget(speed_, row, 1);
    grid->addWidget(speedButton, row, 2);
    grid->addWidget(hidden(new QLabel(QStringLiteral("(Only P58 and P76E)"))), row++, 3);

    auto *densityButton = button(1016, QStringLiteral("Definir"));
    density_ = Combo(1008, Numbers(1, kDensityLines), 4);
    grid->addWidget(label(1203, QStringLiteral("Definição Densidade")), row, 0);
    grid->addWidget(density_, row, 1);
    grid->addWidget(densityButton, row++, 2);

    auto *back = button(1014, QStringLiteral("Voltar"));
    grid->addWidget(back, row++, 4);

    // Rows of the layout that this build keeps hidden; their handlers stay bound.
    auto *hPattern = button(1015, QStringLiteral("打印H行"));
    grid->addWidget(hidden(label(1198, QStringLiteral("设置针打参数:"))), row, 0);
    grid->addWidget(hidden(hPattern), row++, 1);

    auto *beeperButton = button(1025, QStringLiteral("蜂鸣器功能"));
    beeper_ = Combo(1012, ListLines(kBeeperLines), 1);
    grid->addWidget(hidden(label(1202, QStringLiteral("P76蜂鸣器设置:"))), row, 0);
    grid->addWidget(hidden(beeper_), row, 1);
    grid->addWidget(hidden(beeperButton), row++, 2);

    auto *sensitivityButton = button(1027, QStringLiteral("设置灵敏度"));
    sensitivity_ = Combo(1009, Numbers(1, kSensitivityLines), 11);
    sendSecondSensitivity_ = WithId(new QCheckBox(QStringLiteral("SensH")), 1024);
    secondSensitivity_ = Combo(1013, Numbers(1, kSensitivityLines), 11);
    grid->addWidget(hidden(label(1204, QStringLiteral("P80黑标灵敏度设置:"))), row, 0);
    grid->addWidget(hidden(sensitivity_), row, 1);
    grid->addWidget(hidden(sendSecondSensitivity_), row, 2);
    grid->addWidget(hidden(secondSensitivity_), row, 3);
    grid->addWidget(hidden(sensitivityButton), row++, 4);

    auto *p76e = button(1028, QStringLiteral("P76EDIP设置"));
    auto *p58 = button(1029, QStringLiteral("P58DIP设置"));
    grid->addWidget(hidden(p76e), row, 0);
    grid->addWidget(hidden(p58), row++, 1);

    auto *lan = button(1031, QStringLiteral("Configurar LAN"));
    grid->addWidget(hidden(label(1208, QStringLiteral("网络相关设置:"))), row, 0);
    grid->addWidget(hidden(label(1214, QStringLiteral("Configurações Porta LAN"))), row, 1);
    grid->addWidget(hidden(lan), row++, 2);

    auto *bluetooth = button(1032, QStringLiteral("蓝牙设置"));
    auto *paperSaving = button(1041, QStringLiteral("省纸功能配置"));
    auto *p76BlackMark = button(1038, QStringLiteral("76黑标设置"));
    grid->addWidget(hidden(bluetooth), row, 0);
    grid->addWidget(hidden(paperSaving), row, 1);
    grid->addWidget(hidden(p76BlackMark), row++, 2);

    auto *nvLogo = button(1084, QStringLiteral("Download Logotipo(1D28)"));
    auto *raster = WithId(new QPushButton(QStringLiteral("图片打印(1B 2A)")), 1085);
    grid->addWidget(hidden(nvLogo), row, 0);
    grid->addWidget(hidden(raster), row++, 1);

    auto *fileButton = button(1037, QStringLiteral("数据发送"));
    grid->addWidget(hidden(label(1211, QStringLiteral("发送文件数据:"))), row, 0);
    grid->addWidget(hidden(fileButton), row++, 1);

    auto *textCodePageButton = button(1040, QStringLiteral("设置"));
    textCodePage_ = WithId(new QComboBox, 1022);
    grid->addWidget(hidden(label(1213, QStringLiteral("输入框代码页:"))), row, 0);
    grid->addWidget(hidden(textCodePage_), row, 1);
    grid->addWidget(hidden(textCodePageButton), row++, 2);
    grid->addWidget(hidden(WithId(new QLineEdit, 1019)), row++, 0);

    connect(codePageButton, &QPushButton::clicked, this, &CCAdvencedDialog::sendCodePage);
    // The combo box is read inside the lambda, at the click, so the command follows the current
    // line and not the one selected when the window was built.
    connect(densityButton, &QPushButton::clicked, this,
            [this] { Send(this, DensityCommand(density_->currentIndex())); });
    connect(speedButton, &QPushButton::clicked, this,
            [this] { Send(this, SerialSpeedCommand(speed_->currentIndex())); });
    connect(widthButton, &QPushButton::clicked, this,
            [this] { Send(this, PrintWidthCommand(width_->currentIndex())); });
    connect(usb, &QPushButton::clicked, this,
            [this] { Send(this, InterfaceCommand(PrinterInterface::Usb)); });
    connect(emulatedCom, &QPushButton::clicked, this,
            [this] { Send(this, InterfaceCommand(PrinterInterface::EmulatedSerial)); });
    connect(hPattern, &QPushButton::clicked, this, [this] { Send(this, HPatternCommand()); });
    connect(beeperButton, &QPushButton::clicked, this,
            [this] { Send(this, BeeperCommand(beeper_->currentIndex() == 0)); });
    connect(sensitivityButton, &QPushButton::clicked, this, &CCAdvencedDialog::sendSensitivity);
    connect(chartButton, &QPushButton::clicked, this, &CCAdvencedDialog::printCodePageChart);
    connect(barcodeButton, &QPushButton::clicked, this, &CCAdvencedDialog::printBarcodeSample);
    connect(fileButton, &QPushButton::clicked, this, &CCAdvencedDialog::sendFile);
    connect(textCodePageButton, &QPushButton::clicked, this, &CCAdvencedDialog::storeTextCodePage);
    // Goes to reject because accept is overridden to do nothing here and would leave the window
    // open.
    connect(back, &QPushButton::clicked, this, &CCAdvencedDialog::reject);

    // One window class serves both black mark buttons; the mode goes into CBlackMark's cut and
    // print-start calculations.
    connect(blackMark, &QPushButton::clicked, this,
            [this] { Open<CBlackMark>(this, BlackMarkMode::Standard); });
    connect(p76BlackMark, &QPushButton::clicked, this,
            [this] { Open<CBlackMark>(this, BlackMarkMode::P76); });
    connect(p80, &QPushButton::clicked, this, [this] { Open<CP80DIPSetting>(this); });
    connect(p76e, &QPushButton::clicked, this, [this] { Open<CDIPsetDialog>(this); });
    connect(p58, &QPushButton::clicked, this, [this] { Open<CP58DipSetting>(this); });
    connect(paperSaving, &QPushButton::clicked, this, [this] { Open<DlgSettingSavePaper>(this); });
    connect(bluetooth, &QPushButton::clicked, this, [this] { Open<BluetoothSetting>(this); });
    // This window is opened by its registered name instead of its type, so the string must match
    // the name it is registered under.
    connect(lan, &QPushButton::clicked, this,
            [this] { OpenRegisteredWindow("CNetSetting", this); });
    connect(logo, &QPushButton::clicked, this,
            [this] { OpenRecordedLogoWindow<CLogoDialog>(this); });
    connect(nvLogo, &QPushButton::clicked, this,
            [this] { OpenRecordedLogoWindow<CDlgNvlogo2>(this); });
    connect(raster, &QPushButton::clicked, this, [this] { Open<CDlg1d76>(this); });
    connect(qr, &QPushButton::clicked, this, [this] { Open<CBarCodeDialog>(this); });

    new EnterRunsAccept(this);
    // From here on every message of the program is in English until the language is
    // chosen again in the main window.
    IsChinese = false;
}

void CCAdvencedDialog::sendCodePage() {
    const int line = codePage_->currentIndex();
    const auto list = CodePageList();
    if (line < 0 || static_cast<size_t>(line) >= list.size()) {
        return;
    }
    Send(this, CodePageCommand(list[line].code));
}

// SensitivityCommand gets the line index, so a shown 12 is passed as 11. When the box is ticked,
// both blocks travel in one SendInLongStep call with the first value ahead of the second.
void CCAdvencedDialog::sendSensitivity() {
    std::vector<Block> blocks{
        SensitivityCommand(SensitivityValue::First, sensitivity_->currentIndex())};
    if (sendSecondSensitivity_->isChecked()) {
        blocks.push_back(
            SensitivityCommand(SensitivityValue::Second, secondSensitivity_->currentIndex()));
    }
    SendInLongStep(this, blocks);
}

void CCAdvencedDialog::printCodePageChart() {
    SendInLongStep(this, CodePageChartBlocks());
}

// BarcodeSample may give no block, and then nothing is sent. The status line is refreshed in both
// cases, so it shows the current status text whether or not a sample went out.
void CCAdvencedDialog::printBarcodeSample() {
    if (const auto block =
            BarcodeSample(barcodeType_->currentIndex(), barcodeHeight_->currentIndex())) {
        Send(this, *block);
    }
    ShowStatusTextInMainStatusLine();
}

// Sends the chosen file's bytes as they are, whichever of the two filters was used. Cancelling the
// file dialog gives an empty path and ends the method; a file that cannot be read in full ends in
// a prompt with nothing sent.
void CCAdvencedDialog::sendFile() {
    const QString path =
        FileDialog::getOpenFileName(this, QStringLiteral("File send"), QString(),
                                    QStringLiteral("Bin Files(*.bin);;TXT Files(*.txt)"));
    if (path.isEmpty()) {
        return;
    }
    // Recorded before the file is read, so a file that is then refused is still remembered as the
    // last path.
    SetLastFilePath(path.toStdU16String());
    // One send carries at most a 32-bit length; the file is read once, up to that.
    const FileContents file =
        ReadRegularFile(QFile::encodeName(path).toStdString(), kFileSendMaxBytes);
    // With a detail, both values go in through one arg call, which fills %1 and %2 in a single
    // pass. Chained calls would treat a %2 inside the path as a place marker, so a file named
    // a%2.bin would have the detail written into its name.
    const auto refuse = [this, &path](const char16_t *chinese, const char16_t *english,
                                      const QString &detail = QString()) {
        const QString text = QString::fromStdU16String(Pick(chinese, english));
        MessageBox::show(this, detail.isEmpty() ? text.arg(path) : text.arg(path, detail),
                         QString(), QMessageBox::Ok, QMessageBox::Warning);
    };
    // Only FileReadStatus::Read leaves the switch; the other cases prompt and return, so the code
    // below can count on having the contents.
    switch (file.status) {
        case FileReadStatus::Read:
            break;
        case FileReadStatus::NotRegular:
            refuse(kFileNotRegularZh, kFileNotRegularEn);
            return;
        case FileReadStatus::TooLarge:
            refuse(kFileTooLargeZh, kFileTooLargeEn);
            return;
        // Both failures share one text, and the system's message for file.error tells them apart.
        // strerror returns that message in the local 8-bit encoding, hence fromLocal8Bit.
        case FileReadStatus::Missing:
        case FileReadStatus::Failed:
            refuse(kFileUnreadableZh, kFileUnreadableEn,
                   QString::fromLocal8Bit(std::strerror(file.error)));
            return;
    }
    // The string keeps a zero after its bytes, so even an empty file has a buffer to hand.
    RunLongStep(this, [&file](LongStep &) {
        // The cast to int32_t relies on the kFileSendMaxBytes limit given to ReadRegularFile. The
        // lambda holds file by reference, so the contents must outlive the step.
        SendToPrinter(reinterpret_cast<const uint8_t *>(file.bytes.data()),
                      static_cast<int32_t>(file.bytes.size()));
    });
}

// Keeps the choice in Printer.ini and sends nothing. The number is taken from the line's text, not
// from its index, so the lines must begin with the code page number; without a selected line no
// key is written.
void CCAdvencedDialog::storeTextCodePage() {
    if (textCodePage_->currentIndex() < 0) {
        return;
    }
    const int32_t codePage = LeadingDecimal(textCodePage_->currentText().toStdU16String());
    ReportIniWrite(this, WriteKey(keys::kCodePage, codePage));
}
