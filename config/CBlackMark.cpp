/*
 * Lets the user set up black-mark sensing: it checks the typed numbers, keeps them in Printer.ini
 * and sends the matching commands to the printer. The constructor loads the saved numbers into
 * members and writeControls shows them. Each set button then calls readEdits to bring the edits
 * back into the members, writes its own key and sends its command, while the test prints work from
 * the members alone. BlackMarkHighByte is shared program state: sendWidthLimit and sendCutPosition
 * write it, and sendPrintStart passes its current value into its command.
 */
#include "config/CBlackMark.h"

#include "controls/EnterKey.h"
#include "config/core/BlackMarkCommands.h"
#include "controls/IniReport.h"
#include "controls/LongStep.h"
#include "controls/MainStatusLine.h"
#include "config/core/ConfigKeys.h"
#include "config/core/ConfigTexts.h"
#include "config/core/DialogNumbers.h"
#include "controls/CXPButton.h"
#include "controls/MessageBox.h"
#include "link/Link.h"
#include "link/ProgramState.h"
#include "link/StatusText.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

CBlackMark::CBlackMark(QWidget *parent, BlackMarkMode mode) : KorvexDialog(parent), mode_(mode) {
    setWindowTitle(QStringLiteral("BlaceMarkSet"));
    // Installing the layout makes the dialog the parent of each widget added to it, so the helpers
    // below can create widgets without one.
    auto *grid = new QGridLayout(this);
    auto button = [](int id, const QString &text) { return WithId(new CXPButton(text), id); };
    auto edit = [](int id) { return WithId(new QLineEdit, id); };
    auto mm = [] { return new QLabel(QStringLiteral("mm")); };
    // The increment belongs in the last addWidget of a row; the calls before it must still see the
    // same row number.
    int row = 0;

    feedDirection_ = WithId(
        new QRadioButton(QStringLiteral("Deslocamento é a direção de alimentação do papel")), 1000);
    reverseDirection_ =
        WithId(new QRadioButton(QStringLiteral("Deslocamento é a direção de saida")), 1001);
    // The group makes the two choices exclusive, which is why readEdits asks only the reverse
    // button.
    auto *directions = new QButtonGroup(this);
    directions->addButton(feedDirection_, 0);
    directions->addButton(reverseDirection_, 1);
    grid->addWidget(feedDirection_, row++, 0, 1, 3);
    grid->addWidget(reverseDirection_, row++, 0, 1, 3);

    auto *maxLength = button(
        1067,
        QStringLiteral("Defina o comprimento máximo do tíquete de papel de marca preta para"));
    maxLengthEdit_ = edit(1158);
    grid->addWidget(maxLength, row, 0);
    grid->addWidget(maxLengthEdit_, row, 1);
    grid->addWidget(mm(), row++, 2);

    auto *width =
        button(1025, QStringLiteral("Defina o limite superior da largura da marca preta para"));
    widthEdit_ = edit(1019);
    grid->addWidget(width, row, 0);
    grid->addWidget(widthEdit_, row, 1);
    grid->addWidget(mm(), row++, 2);

    auto *cut = button(
        1015, QStringLiteral(
                  "locamento da posição de corte do papel em relação à posição da marca preta"));
    cutEdit_ = edit(1082);
    grid->addWidget(cut, row, 0);
    grid->addWidget(cutEdit_, row, 1);
    grid->addWidget(mm(), row++, 2);

    auto *printStart =
        button(1018, QStringLiteral("Imprimir a posição para cortar a posição de lágrima"));
    printStartEdit_ = edit(1157);
    grid->addWidget(printStart, row, 0);
    grid->addWidget(printStartEdit_, row, 1);
    grid->addWidget(mm(), row++, 2);

    auto *ticket = button(1083, QStringLiteral("lmprimir um ticket"));
    auto *feedToStart = button(
        1017, QStringLiteral("Alimentação de papel para a próxima posição de início de impressão"));
    auto *feedToCut =
        button(1016, QStringLiteral("Leve o papel para a próxima posição de corte e corte-o"));
    auto *off = button(1014, QStringLiteral("Fechar marca preta"));
    auto *on = button(1023, QStringLiteral("Marca preta aberta"));
    for (QWidget *widget : {static_cast<QWidget *>(ticket), static_cast<QWidget *>(feedToStart),
                            static_cast<QWidget *>(feedToCut), static_cast<QWidget *>(off),
                            static_cast<QWidget *>(on)}) {
        grid->addWidget(widget, row++, 0, 1, 3);
    }

    connect(on, &QPushButton::clicked, this, [this] { switchMark(true); });
    connect(off, &QPushButton::clicked, this, [this] { switchMark(false); });
    connect(maxLength, &QPushButton::clicked, this, &CBlackMark::sendMaxLength);
    connect(width, &QPushButton::clicked, this, &CBlackMark::sendWidthLimit);
    connect(cut, &QPushButton::clicked, this, &CBlackMark::sendCutPosition);
    connect(printStart, &QPushButton::clicked, this, &CBlackMark::sendPrintStart);
    // The lambda reads the members at the click, not the edits, so a number typed since the last
    // readEdits does not show in a test print yet.
    connect(feedToCut, &QPushButton::clicked, this,
            [this] { printTest(FeedToCutTest(direction_, cutOffset_)); });
    connect(feedToStart, &QPushButton::clicked, this,
            [this] { printTest(FeedToPrintStartTest(printStart_)); });
    connect(ticket, &QPushButton::clicked, this,
            [this] { printTest(TicketTest(direction_, cutOffset_, printStart_)); });

    // The saved numbers replace the header's starting values before writeControls shows them. No
    // key is read for the direction, so a new window starts on MarkDirection::Feed.
    cutOffset_ = ReadKey(keys::kBlackMarkCut);
    printStart_ = ReadKey(keys::kBlackMarkPrintStart);
    maxLength_ = ReadKey(keys::kBlackMarkMaxLength);
    widthLimit_ = ReadKey(keys::kBlackMarkWidth);
    writeControls();
    new EnterRunsAccept(this);
}

void CBlackMark::writeControls() {
    cutEdit_->setText(QString::number(cutOffset_));
    maxLengthEdit_->setText(QString::number(maxLength_));
    printStartEdit_->setText(QString::number(printStart_));
    widthEdit_->setText(QString::number(widthLimit_));
    (direction_ == MarkDirection::Feed ? feedDirection_ : reverseDirection_)->setChecked(true);
}

// Stores the edit's integer, or prompts and returns false with the text selected for retyping. The
// member is assigned before the range is tested, so a number outside the range is refused but is
// already in the member; text that is no integer leaves the member as it was. Without a range,
// whatever ParseDialogInt accepts will pass.
bool CBlackMark::readEdit(QLineEdit *edit, int32_t &member, std::optional<MarkRange> range) {
    const auto value = ParseDialogInt(edit->text().toStdU16String());
    if (!value) {
        MessageBox::show(this, QString::fromUtf16(kNotAnIntegerPrompt), QString(), QMessageBox::Ok,
                         QMessageBox::Warning);
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    member = *value;
    if (range && !range->Holds(*value)) {
        MessageBox::show(this,
                         QString::fromUtf16(kIntegerRangePrompt).arg(range->low).arg(range->high),
                         QString(), QMessageBox::Ok, QMessageBox::Warning);
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    return true;
}

// The chain stops at the first refusal, so the user gets one prompt at a time and later members
// keep their old values. The direction is taken after the first three numbers have passed and
// before the width is read, so a refused width still leaves the new direction in place.
bool CBlackMark::readEdits() {
    if (!readEdit(cutEdit_, cutOffset_, kCutOffsetRange) ||
        !readEdit(maxLengthEdit_, maxLength_, kMaxLengthRange) ||
        !readEdit(printStartEdit_, printStart_, std::nullopt)) {
        return false;
    }
    direction_ = reverseDirection_->isChecked() ? MarkDirection::Reverse : MarkDirection::Feed;
    return readEdit(widthEdit_, widthLimit_, kWidthLimitRange);
}

// Closing with Enter writes no key and sends no command here; a refused number keeps the window
// open.
void CBlackMark::accept() {
    if (readEdits()) {
        KorvexDialog::accept();
    }
}

// The text depends on both the requested state and the send result: on == false with a failed send
// picks the kMarkOffFailed pair.
void CBlackMark::switchMark(bool on) {
    const bool sent = SendInLongStep(this, on ? BlackMarkOnCommand() : BlackMarkOffCommand());
    if (on) {
        SetStatusText(sent ? Pick(kMarkOnZh, kMarkOnEn) : Pick(kMarkOnFailedZh, kMarkOnFailedEn));
    } else {
        SetStatusText(sent ? Pick(kMarkOffZh, kMarkOffEn)
                           : Pick(kMarkOffFailedZh, kMarkOffFailedEn));
    }
    ShowStatusTextInMainStatusLine();
}

namespace {
void SetOutcome(bool sent) {
    SetStatusText(sent ? Pick(kMarkSetZh, kMarkSetEn) : Pick(kMarkSetFailedZh, kMarkSetFailedEn));
}
}  // namespace

void CBlackMark::sendMaxLength() {
    readEdits();
    // The key is written before the send, so the number stays in Printer.ini even when the send
    // fails.
    ReportIniWrite(this, WriteKey(keys::kBlackMarkMaxLength, maxLength_));
    SetOutcome(SendInLongStep(this, MaxTicketLengthCommand(maxLength_)));
}

void CBlackMark::sendWidthLimit() {
    readEdits();
    ReportIniWrite(this, WriteKey(keys::kBlackMarkWidth, widthLimit_));
    BlackMarkHighByte = HighByteOf(MarkUnits(widthLimit_));
    SetOutcome(SendInLongStep(this, MarkWidthLimitCommand(widthLimit_)));
}

void CBlackMark::sendCutPosition() {
    BlackMarkHighByte = 0;
    readEdits();
    // The offset is combined with the ticket length, printer model and window mode once, so that
    // the command and BlackMarkHighByte rest on the same value. Printer.ini gets the plain offset,
    // which the constructor can show again.
    const int64_t value = CutPositionValue(cutOffset_, maxLength_, ModelIndex.load(), mode_);
    ReportIniWrite(this, WriteKey(keys::kBlackMarkCut, cutOffset_));
    BlackMarkHighByte = HighByteOf(value);
    SendInLongStep(this, CutPositionCommand(direction_, value));
}

void CBlackMark::sendPrintStart() {
    readEdits();
    const int64_t value = PrintStartValue(printStart_, ModelIndex.load(), mode_);
    ReportIniWrite(this, WriteKey(keys::kBlackMarkPrintStart, printStart_));
    SendInLongStep(this, PrintStartCommand(direction_, value, BlackMarkHighByte.load()));
}

void CBlackMark::printTest(const std::optional<std::vector<std::vector<uint8_t>>> &blocks) {
    // Without blocks there is no test to print; the prompt names the cut offset and nothing is
    // sent.
    if (!blocks) {
        const QString text = QString::fromUtf16(Pick(kMarkTestTooLongZh, kMarkTestTooLongEn));
        MessageBox::show(this, text.arg(cutOffset_), QString(), QMessageBox::Ok,
                         QMessageBox::Warning);
        return;
    }
    SendInLongStep(this, *blocks);
}
