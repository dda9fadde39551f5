/*
 * Shows a dialog for the Bluetooth module's name, PIN and a free command, and sends them to the
 * printer as one block. The constructor fills the name and PIN from the stored settings and ties
 * the Set button to sendSettings. That method checks the texts against the ANSI code page,
 * converts them and has BluetoothCommand build the block. The check boxes are read twice, for the
 * check and for the request, and must mean the same in both places.
 */
#include "config/BluetoothSetting.h"

#include "controls/LongStep.h"
#include "controls/CodePageCheck.h"
#include "controls/EnterKey.h"
#include "config/core/BluetoothCommands.h"
#include "config/core/ConfigKeys.h"
#include "config/core/ConfigTexts.h"
#include "controls/MessageBox.h"
#include "link/Conversions.h"
#include "link/StatusText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

std::string Ansi(const QString &text) {
    return ToCodePage(text.toStdU16String(), kAnsiCodePage);
}

// The edit holds its line breaks as CR LF, as the module expects them.
QString WithCrLf(const QString &text) {
    QString lines = text;
    // Existing CR LF pairs are first reduced to LF. Without this step the next line would turn
    // "\r\n" into "\r\r\n".
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return lines;
}

}  // namespace

BluetoothSetting::BluetoothSetting(QWidget *parent) : KorvexDialog(parent) {
    setWindowTitle(QStringLiteral("Bluetooth Settings"));
    auto *outer = new QGridLayout(this);
    auto *box = WithId(new QGroupBox(QStringLiteral("settings")), 1183);
    outer->addWidget(box, 0, 0);
    auto *grid = new QGridLayout(box);

    includeName_ = WithId(new QCheckBox, 1025);
    name_ = WithId(new QLineEdit, 1210);
    grid->addWidget(new QLabel(QStringLiteral("BT NAME:")), 0, 0);
    grid->addWidget(name_, 0, 1);
    grid->addWidget(includeName_, 0, 2);

    includePin_ = WithId(new QCheckBox, 1026);
    pin_ = WithId(new QLineEdit, 1211);
    grid->addWidget(new QLabel(QStringLiteral("BT PINKEY:")), 1, 0);
    grid->addWidget(pin_, 1, 1);
    grid->addWidget(includePin_, 1, 2);

    includeUserCommand_ = WithId(new QCheckBox, 1024);
    userCommand_ = WithId(new QPlainTextEdit, 1023);
    grid->addWidget(WithId(new QLabel(QStringLiteral("BT USER COMMAND:")), 1186), 2, 0);
    grid->addWidget(includeUserCommand_, 2, 2);
    grid->addWidget(userCommand_, 3, 0, 1, 3);

    auto *set = WithId(new QPushButton(QStringLiteral("Set")), 1212);
    outer->addWidget(set, 1, 0);
    connect(set, &QPushButton::clicked, this, &BluetoothSetting::sendSettings);

    // The name and PIN start out included. The user command's box stays unchecked, as a new check
    // box is, so it goes out only when asked for.
    includeName_->setChecked(true);
    includePin_->setChecked(true);
    name_->setText(QString::fromStdU16String(ReadKey(keys::kBluetoothName)));
    pin_->setText(QString::fromStdU16String(ReadKey(keys::kBluetoothPin)));
    new EnterRunsAccept(this);
}

void BluetoothSetting::sendSettings() {
    // Only the texts that go out are checked, all in one question.
    std::u16string sent;
    // The texts are joined only for the question below; the request is built from the separate
    // fields.
    if (includeName_->isChecked()) {
        sent += name_->text().toStdU16String();
    }
    if (includePin_->isChecked()) {
        sent += pin_->text().toStdU16String();
    }
    if (includeUserCommand_->isChecked()) {
        sent += userCommand_->toPlainText().toStdU16String();
    }
    // When the user does not confirm, the method ends before anything is converted or sent.
    if (!ConfirmTextForCodePage(this, sent, kAnsiCodePage)) {
        return;
    }
    BluetoothRequest request;
    request.includeName = includeName_->isChecked();
    // The texts are filled in whether or not their box is checked, and the include flags say which
    // of them count.
    request.name = Ansi(name_->text());
    request.includePin = includePin_->isChecked();
    request.pin = Ansi(pin_->text());
    request.includeUserCommand = includeUserCommand_->isChecked();
    request.userCommand = Ansi(WithCrLf(userCommand_->toPlainText()));
    const auto block = BluetoothCommand(request);
    // No block means the texts are too long for the module's area. The warning names the limit and
    // the dialog stays open, so the texts can be shortened and sent again.
    if (!block) {
        const QString text = QString::fromUtf16(Pick(kBluetoothTooLongZh, kBluetoothTooLongEn));
        MessageBox::show(this, text.arg(kBluetoothAreaSize), QString(), QMessageBox::Ok,
                         QMessageBox::Warning);
        return;
    }
    SendInLongStep(this, *block);
}
