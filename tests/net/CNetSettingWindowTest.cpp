/*
 * Drives the network settings window through its buttons and checks two results: the bytes that
 * reach a loopback printer and the values left in the INI section NET. A test puts stored values
 * in place before it builds the window, because the fields are filled at opening. It then types or
 * selects, clicks by control id and compares. The single-address buttons send without storing,
 * while the set-all and Wi-Fi buttons do both. Refused input must leave both the printer and the
 * INI untouched.
 */
#include "net/CNetSetting.h"
#include "net/IpAddressField.h"
#include "tests/config/ConfigWindowFixture.h"

#include <QKeyEvent>

namespace {

using NetWindow = ConfigWindowTest;

// Fields are found by their id as object name. A missing one gives an empty string, so the
// comparison fails instead of the test crashing.
QString Address(QWidget *window, int id) {
    auto *field = window->findChild<IpAddressField *>(QString::number(id));
    return field ? field->text() : QString();
}

TEST_F(NetWindow, OpensWithTheDefaultsAndTheWifiPartHidden) {
    CNetSetting window;
    EXPECT_EQ(window.windowTitle(), "Quvra Printer Tools");
    EXPECT_EQ(Address(&window, 1187), "192.168.123.100");
    EXPECT_EQ(Address(&window, 1188), "255.255.255.0");
    EXPECT_EQ(Address(&window, 1189), "192.168.123.1");
    EXPECT_EQ(Find<QLineEdit>(&window, 1194)->text(), "Gavomelk63");
    EXPECT_EQ(Find<QLineEdit>(&window, 1021)->text(), "Gavomelk63");
    EXPECT_EQ(Find<QComboBox>(&window, 1195)->currentText(), "WPA2_AES_PSK");
    EXPECT_EQ(Find<QComboBox>(&window, 1195)->count(), 10);
    EXPECT_EQ(Find<QComboBox>(&window, 1199)->count(), 3);
    EXPECT_TRUE(Find(&window, 1184)->isHidden());
    for (int id : {1194, 1021, 1195, 1022, 1196, 1199, 1023}) {
        // The window is never shown here, so isVisible() would be false for each control.
        // isVisibleTo() tells whether it would appear once the window does.
        EXPECT_FALSE(Find(&window, id)->isVisibleTo(&window)) << id;
    }
    for (int id : {1187, 1188, 1189, 1190, 1191, 1192, 1193, 1197}) {
        EXPECT_TRUE(Find(&window, id)->isVisibleTo(&window)) << id;
    }
}

TEST_F(NetWindow, ShowsTheProgramIconAndTheBanner) {
    CNetSetting window;
    EXPECT_TRUE(HasProgramIcon(&window));
    EXPECT_TRUE(ShowsWindowBanner(&window));
}

TEST_F(NetWindow, OpensWithTheStoredValuesAndAnInvalidAddressAsAllOnes) {
    // Not an address, so the field falls back to 255.255.255.255. The other stored values must
    // still load normally.
    WriteIniText(u"NET", u"IPADDR", u"printer");
    WriteIniText(u"NET", u"MASK", u"255.255.0.0");
    WriteIniText(u"NET", u"SSID", u"Loja");
    WriteIniInt(u"NET", u"KEYT", 3);
    CNetSetting window;
    EXPECT_EQ(Address(&window, 1187), "255.255.255.255");
    EXPECT_EQ(Address(&window, 1188), "255.255.0.0");
    EXPECT_EQ(Find<QLineEdit>(&window, 1194)->text(), "Loja");
    EXPECT_EQ(Find<QComboBox>(&window, 1195)->currentIndex(), 3);
}

// host is the last part of the loopback address, giving each case its own printer; stores says
// whether the button also writes the INI.
struct AddressCase {
    const char *name;
    int host;
    int button;
    const char *expected;
    bool stores;
};

class NetAddressButtons : public ConfigWindowTest,
                          public ::testing::WithParamInterface<AddressCase> {};

TEST_P(NetAddressButtons, SendTheFieldsAndStoreOnlyWhenSettingAll) {
    StartPrinter("127.40.30." + std::to_string(GetParam().host));
    CNetSetting window;
    Click(&window, GetParam().button);
    EXPECT_EQ(Received(1), std::vector<std::string>{GetParam().expected});
    if (GetParam().stores) {
        EXPECT_EQ(IniText(u"NET", u"IPADDR"), "192.168.123.100");
        EXPECT_EQ(IniText(u"NET", u"MASK"), "255.255.255.0");
        EXPECT_EQ(IniText(u"NET", u"GATE"), "192.168.123.1");
    } else {
        EXPECT_EQ(IniText(u"NET", u"IPADDR"), "<missing>");
    }
    // Even the button that sets all three addresses leaves the Wi-Fi values alone.
    EXPECT_EQ(IniText(u"NET", u"SSID"), "<missing>");
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, NetAddressButtons,
    ::testing::Values(AddressCase{"SetIp", 1, 1190, "1F 1B 1F 22 C0 A8 7B 64", false},
                      AddressCase{"SetMask", 2, 1191, "1F 1B 1F B0 FF FF FF 00", false},
                      AddressCase{"SetGateway", 3, 1192, "1F 1B 1F B1 C0 A8 7B 01", false},
                      AddressCase{"SetAll", 4, 1193,
                                  "1F 1B 1F B2 C0 A8 7B 64 FF FF FF 00 C0 A8 7B 01", true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(NetWindow, TypedAddressesAreSentAndStoredEvenWhenTheSendFails) {
    StartPrinter("127.40.31.1", LoopbackPrinter::Mode::Refuse);
    CNetSetting window;
    Type(&window, 1187, "10.1.2.3");
    Click(&window, 1193);
    // The typed address is kept although the printer refused the connection, so storing does not
    // depend on the send.
    EXPECT_EQ(IniText(u"NET", u"IPADDR"), "10.1.2.3");
    EXPECT_TRUE(Status().startsWith("Network connection failed!"));
}

TEST_F(NetWindow, SetWifiSendsTypeNameAndKeyAndStoresThem) {
    StartPrinter("127.40.31.2");
    CNetSetting window;
    Type(&window, 1194, "ab");
    Type(&window, 1021, "");
    Click(&window, 1022);
    // After B3 come the type 06, "ab" as 61 62 with its closing 00, and for the empty key just the
    // closing 00.
    EXPECT_EQ(Received(1), std::vector<std::string>{"1F 1B 1F B3 06 61 62 00 00"});
    EXPECT_EQ(IniText(u"NET", u"SSID"), "ab");
    // An empty key is written as an empty value, which differs from the "<missing>" of a key that
    // was never stored.
    EXPECT_EQ(IniText(u"NET", u"KEY"), "");
    EXPECT_EQ(IniInt(u"NET", u"KEYT"), 6);
    EXPECT_EQ(IniText(u"NET", u"IPADDR"), "<missing>");
}

TEST_F(NetWindow, SetEverythingSendsAndStoresAllSix) {
    StartPrinter("127.40.31.3");
    CNetSetting window;
    Select(&window, 1195, 9);
    Type(&window, 1021, "senha");
    Click(&window, 1196);
    // Behind B4 follow the three addresses, the type 09, then name and key, each closed by 00.
    // Passing the text through Hex and HexOf gives it the same spelling as the received bytes.
    EXPECT_EQ(Received(1), std::vector<std::string>{
                               HexOf(Hex("1F 1B 1F B4 C0 A8 7B 64 FF FF FF 00 C0 A8 7B 01 09 "
                                         "\"Gavomelk63\" 00 \"senha\" 00"))});
    EXPECT_EQ(IniText(u"NET", u"IPADDR"), "192.168.123.100");
    EXPECT_EQ(IniText(u"NET", u"MASK"), "255.255.255.0");
    EXPECT_EQ(IniText(u"NET", u"GATE"), "192.168.123.1");
    EXPECT_EQ(IniText(u"NET", u"SSID"), "Gavomelk63");
    EXPECT_EQ(IniText(u"NET", u"KEY"), "senha");
    EXPECT_EQ(IniInt(u"NET", u"KEYT"), 9);
}

TEST_F(NetWindow, ASecurityTypeOfTenOrMoreLeavesNoSelectionAndSendsFF) {
    StartPrinter("127.40.31.4");
    // The list has ten lines, 0 to 9, so 10 is the first value that selects nothing. The resulting
    // index -1 goes out as the single byte FF.
    WriteIniInt(u"NET", u"KEYT", 10);
    CNetSetting window;
    EXPECT_EQ(Find<QComboBox>(&window, 1195)->currentIndex(), -1);
    Type(&window, 1194, "x");
    Type(&window, 1021, "y");
    Click(&window, 1022);
    EXPECT_EQ(Received(1), std::vector<std::string>{"1F 1B 1F B3 FF 78 00 79 00"});
}

TEST_F(NetWindow, AnAtCommandIsTrimmedAndFramedInQuotes) {
    StartPrinter("127.40.31.5");
    CNetSetting window;
    Find<QComboBox>(&window, 1199)->setEditText("  AT+SIP=0  ");
    Click(&window, 1023);
    EXPECT_TRUE(MessageBox::takeShownTexts().isEmpty());
    // The blanks on both sides are gone: the eight characters of AT+SIP=0 stand between two 22
    // bytes, the quotes.
    EXPECT_EQ(Received(1),
              std::vector<std::string>{"1F 1B 1F 00 00 01 AA 22 41 54 2B 53 49 50 3D 30 22"});
    EXPECT_EQ(IniText(u"NET", u"SSID"), "<missing>");
}

TEST_F(NetWindow, ATwoLetterAtCommandIsRefused) {
    StartPrinter("127.40.31.6");
    CNetSetting window;
    // Four characters are typed, but two remain after trimming, so the length that counts is the
    // trimmed one.
    Find<QComboBox>(&window, 1199)->setEditText(" AT ");
    Click(&window, 1023);
    EXPECT_EQ(MessageBox::takeShownTexts(), QStringList{"input cmd is too short!"});
    ExpectNothingSentBefore();
}

TEST_F(NetWindow, AnOverLongWifiTextIsRefusedAndNothingIsSentOrStored) {
    StartPrinter("127.40.31.7");
    CNetSetting window;
    // Neither text reaches 1024 bytes alone; together they make 1100, so the limit has to be
    // applied to the whole block.
    Type(&window, 1194, QString(600, 's'));
    Type(&window, 1021, QString(500, 'k'));
    Click(&window, 1022);
    Click(&window, 1196);
    const QStringList shown = MessageBox::takeShownTexts();
    // One message for each of the two buttons clicked.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].contains("1024-byte")) << shown[0].toStdString();
    EXPECT_EQ(IniText(u"NET", u"SSID"), "<missing>");
    EXPECT_EQ(IniText(u"NET", u"IPADDR"), "<missing>");
    ExpectNothingSentBefore();
}

TEST_F(NetWindow, AnOverLongAtCommandIsRefused) {
    StartPrinter("127.40.31.8");
    CNetSetting window;
    Find<QComboBox>(&window, 1199)->setEditText(QString(1100, 'A'));
    Click(&window, 1023);
    ASSERT_EQ(MessageBox::takeShownTexts().size(), 1);
    ExpectNothingSentBefore();
}

TEST_F(NetWindow, VoltarAndEnterCloseWithoutSendingOrStoring) {
    StartPrinter("127.40.31.9");
    {
        // The inner block destroys the first window before the second is built, so the button and
        // the Enter key are each tried on a fresh one.
        CNetSetting window;
        window.show();
        Click(&window, 1197);
        EXPECT_FALSE(window.isVisible());
    }
    CNetSetting window;
    window.show();
    // Sent to the window itself, so no button has the focus and could take the key as a click.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(IniText(u"NET", u"IPADDR"), "<missing>");
    ExpectNothingSentBefore();
}

}  // namespace
