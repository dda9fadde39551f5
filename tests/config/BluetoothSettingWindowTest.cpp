/*
 * Drives the Bluetooth settings window through its control numbers and compares what a loopback
 * printer receives with the expected block. Each test starts its own printer before it clicks the
 * send button, 1212. Message boxes do not wait for a user: the test sets an answer beforehand and
 * afterwards takes the texts that were shown.
 */
#include "config/BluetoothSetting.h"
#include "tests/config/ConfigWindowFixture.h"

#include <QCheckBox>
#include <QPlainTextEdit>

namespace {

using BluetoothWindow = ConfigWindowTest;

// Field 1210 is the name and 1211 the PIN, and boxes 1025 and 1026 include them. Box 1024 includes
// the user command from 1023 and starts clear.
TEST_F(BluetoothWindow, DefaultsSendTheFortyFiveByteBlock) {
    StartPrinter("127.40.25.1");
    BluetoothSetting window;
    EXPECT_EQ(window.windowTitle(), "Bluetooth Settings");
    EXPECT_EQ(Find<QLineEdit>(&window, 1210)->text(), "Gavomelk63");
    EXPECT_EQ(Find<QLineEdit>(&window, 1211)->text(), "704938");
    EXPECT_TRUE(Checked(&window, 1025));
    EXPECT_TRUE(Checked(&window, 1026));
    EXPECT_FALSE(Checked(&window, 1024));
    Click(&window, 1212);
    const auto blocks = Received(1);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0], HexOf(Hex("1F 1B 1F 62 74 73 0D 0A \"AT+NAMEGavomelk63\" 0D 0A "
                                   "\"AT+PIN704938\" 0D 0A 0D 0A 00 00")));
    EXPECT_EQ(Hex(blocks[0]).size(), 45u);
    // The window reads its keys but never writes them.
    EXPECT_EQ(IniText(u"SET", u"BtName"), "<missing>");
}

TEST_F(BluetoothWindow, EveryBoxClearSendsTwentyOneBytes) {
    StartPrinter("127.40.25.2");
    BluetoothSetting window;
    // Both boxes start ticked, so one click on each clears it.
    Click(&window, 1025);
    Click(&window, 1026);
    Click(&window, 1212);
    EXPECT_EQ(Received(1), std::vector<std::string>{HexOf(
                               Hex("1F 1B 1F 62 74 73 0D 0A \"AT+NAME\" 0D 0A 0D 0A 00 00"))});
}

TEST_F(BluetoothWindow, StoredNameAndPinAndAUserCommandWithLineBreaks) {
    StartPrinter("127.40.25.3");
    // The keys are stored before the window is built, so that it shows them in place of its
    // defaults.
    WriteIniText(u"SET", u"BtName", u"Caixa 2");
    WriteIniText(u"SET", u"BtPinKey", u"0000");
    BluetoothSetting window;
    Click(&window, 1024);
    // The editor's line break must arrive as 0D 0A, and the first command directly after the PIN
    // 0000.
    Find<QPlainTextEdit>(&window, 1023)->setPlainText("AT+ROLE=S\nAT+BAUD4");
    Click(&window, 1212);
    EXPECT_EQ(Received(1),
              std::vector<std::string>{HexOf(Hex("1F 1B 1F 62 74 73 0D 0A \"AT+NAMECaixa 2\" 0D 0A "
                                                 "\"AT+PIN0000AT+ROLE=S\" 0D 0A \"AT+BAUD4\" "
                                                 "0D 0A 0D 0A 00 00"))});
}

TEST_F(BluetoothWindow, TextsBeyondTheAreaAreRefusedAndNothingIsSent) {
    StartPrinter("127.40.25.4");
    BluetoothSetting window;
    Click(&window, 1024);
    // With the default name and PIN the block would take 45 + 1000 = 1045 bytes, more than the
    // 1024 named in the message.
    Find<QPlainTextEdit>(&window, 1023)->setPlainText(QString(1000, 'u'));
    Click(&window, 1212);
    const QStringList shown = MessageBox::takeShownTexts();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("1024 bytes")) << shown[0].toStdString();
    ExpectNothingSentBefore();
}

// A character code page 1252 lacks would reach the module as "?": the window says which
// ones before it sends, and sends only when the user agrees.
TEST_F(BluetoothWindow, CharactersTheCodePageLacksAreNamedBeforeSending) {
    StartPrinter("127.114.3.1");
    BluetoothSetting window;
    // Ç exists in code page 1252 as C7, so the question must not list it, and the same goes for
    // the 1 in the PIN.
    Find<QLineEdit>(&window, 1210)->setText(QString::fromUtf16(u"打印机Ç"));
    Find<QLineEdit>(&window, 1211)->setText(QString::fromUtf16(u"码1"));
    const QString question = QString::fromUtf16(
        u"These characters cannot be sent in code page 1252 and would be printed as \"?\": 打 "
        u"(U+6253), 印 (U+5370), 机 (U+673A), 码 (U+7801).\nSend anyway?");
    // The answer has to be set before the click, because the question is asked while the click is
    // handled.
    MessageBox::setNextAnswer(QMessageBox::No);
    Click(&window, 1212);
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{question});
    // Excluded texts are not asked about.
    Click(&window, 1025);
    Click(&window, 1026);
    Click(&window, 1212);
    EXPECT_TRUE(MessageBox::takeShownTexts().isEmpty());
    // Only the name is included again, so 码 from the PIN is missing from the second question.
    Click(&window, 1025);
    MessageBox::setNextAnswer(QMessageBox::Yes);
    Click(&window, 1212);
    EXPECT_EQ(MessageBox::takeShownTexts(),
              QStringList{QString::fromUtf16(
                  u"These characters cannot be sent in code page 1252 and would be printed as "
                  u"\"?\": 打 (U+6253), 印 (U+5370), 机 (U+673A).\nSend anyway?")});
    // Three clicks on send give two blocks, since the one answered No sent nothing. In the second
    // block each missing character has become one "?", followed by C7.
    EXPECT_EQ(Received(2),
              (std::vector<std::string>{
                  HexOf(Hex("1F 1B 1F 62 74 73 0D 0A \"AT+NAME\" 0D 0A 0D 0A 00 00")),
                  HexOf(Hex("1F 1B 1F 62 74 73 0D 0A \"AT+NAME???\" C7 0D 0A 0D 0A 00 00"))}));
}

}  // namespace
