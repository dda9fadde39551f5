/*
 * Holds the fixed wording of the main window as UTF-16 constants, and the table that relabels its
 * controls when the language changes. Texts with %1 or %2 are templates whose markers are to be
 * replaced with values before display. LayoutText searches kLanguageTexts by control id, so a
 * changed row affects it as well as the language switch. Everything is inline constexpr: source
 * files that include this share one read-only copy, and no setup is needed.
 */
#pragma once

#include <string>

// Texts of the main window. Pairs are Chinese first, English second, chosen by IsChinese
// when the message is made (Pick in link/StatusText.h).

inline constexpr char16_t kWindowCaption[] = u"Quvra Panel Printer Tools";
inline constexpr char16_t kAboutCaption[] = u"About Printer";
inline constexpr char16_t kAboutText[] = u"Quvra Panel Printer Tools,V1.0.0.1";

inline constexpr char16_t kStartStatus[] = u"Status Bar: Real-time display of print status!";
// Line breaks are CR LF; a doubled pair leaves a blank line between two lines of text.
inline constexpr char16_t kStartContent[] =
    u"Quvra Informática, sua melhor opção em\r\n\r\nImpressoras Térmicas do mercado!\r\n\r\n"
    u"Visite nosso site e conheça a linha\r\n\r\ncompleta de produtos Quvra.\r\n";
inline constexpr char16_t kWelcomeChinese[] =
    u"欢迎使用专业POS票据打印机公司生产的针打，热敏系列打印机!\r\n";
inline constexpr char16_t kWelcomeEnglish[] =
    u"Welcome to use the impact and thermal printer manufactured by professional POS receipt "
    u"printer company!\r\n";
// As long as what FormatClockText gives (19 characters), but with dots and a hyphen where that has
// hyphens and a space.
inline constexpr char16_t kClockLayoutText[] = u"2016.12.31-13:13:59";

// This message and the next exist in Chinese only, so Pick has no English text to choose.
inline constexpr char16_t kSocketsFailed[] = u"Windows 套接字初始化失败。网口打印不可用";
inline constexpr char16_t kUsbRegistrationFailed[] = u"注册USB类不成功";

inline constexpr char16_t kEmptyContentZh[] = u"输入数据为空!";
inline constexpr char16_t kEmptyContentEn[] = u"The input data is empty!";
inline constexpr char16_t kBadHexZh[] = u"十六进制字符输入有误！";
inline constexpr char16_t kBadHexEn[] = u"Hexadecimal character input Error！";

// %1 stands for the number of sends and %2 for the bytes that went; both languages must keep both
// markers.
inline constexpr char16_t kAutoSendCountZh[] = u"发送次数: %1,发送成功字节数:%2";
inline constexpr char16_t kAutoSendCountEn[] = u"The number of sent: %1,sended bytes:%2";
// The three trailing spaces belong to the text, in both languages.
inline constexpr char16_t kAutoSendEndedZh[] = u"自动发送线程已退出!   ";
inline constexpr char16_t kAutoSendEndedEn[] = u"Automatic sending thread was exit！   ";

inline constexpr char16_t kDrawerOpenedZh[] = u"开钱箱成功！";
inline constexpr char16_t kDrawerOpenedEn[] = u"Open the cash box success";
inline constexpr char16_t kDrawerFailedZh[] = u"开钱箱失败！";
inline constexpr char16_t kDrawerFailedEn[] = u"Failed to open the cash box";
inline constexpr char16_t kSerialNumberRefused[] = u"SN input Error！";

inline constexpr char16_t kUsbArrivedZh[] = u"检测到USB打印机，打开成功！";
inline constexpr char16_t kUsbArrivedEn[] = u"Detection to a USB printer, open the success!";
inline constexpr char16_t kUsbArrivedFailedZh[] =
    u"检测到USB打印机，打开失败! 请重新插拔USB或上电!";
inline constexpr char16_t kUsbArrivedFailedEn[] =
    u"Failed to open USB printer and re-plug the USB or power!";
inline constexpr char16_t kUsbRemovedZh[] = u"USB打印机已从电脑中断开连接！";
inline constexpr char16_t kUsbRemovedEn[] = u"USB printer is remove from the computer!";

inline constexpr char16_t kParallelInvalidZh[] = u"无效,请重新选择并口!";
// Has no subject and opens with a space, so it reads correctly only after a port name.
inline constexpr char16_t kParallelInvalidEn[] = u" is invalid,Please re-select the parallel port!";
inline constexpr char16_t kParallelOpenedZh[] = u"打开%1成功！";
inline constexpr char16_t kParallelOpenedEn[] = u"Open %1 Successfully！";
inline constexpr char16_t kSerialPortPicked[] = u"Serial Port: ";
inline constexpr char16_t kBaudRatePicked[] = u"BaudRate=%1";

// The full view: a checkable item of the language menu that shows every control the
// layout hides.
inline constexpr int kFullViewCommand = 32900;
inline constexpr char16_t kFullViewChinese[] = u"完整视图";
inline constexpr char16_t kFullViewEnglish[] = u"Full view";

// Port kind prefixes put into the status line by the port radio buttons.
inline constexpr char16_t kPortPrefixes[4][5] = {u"LPT:", u"COM:", u"USB:", u"NET:"};

// One text the language switch replaces: the control, its layout text, Chinese, English.
struct LanguageText {
    // Key of the row. LayoutText stops at the first match, so an id listed twice would hide its
    // later row.
    int id;
    // Portuguese in some rows, Chinese in others, and not always equal to a translation: control
    // 1119 has "周期:" here but "周期" as its Chinese text. It cannot be derived from the other two.
    const char16_t *layout;
    // For control 1069 this is "English" and the English text is "中文简体", so that control names the
    // other language. The three texts share one type, so swapped columns would still compile.
    const char16_t *chinese;
    const char16_t *english;
};

// In the order the switch sets them.
inline constexpr LanguageText kLanguageTexts[] = {
    {1069, u"Gravar", u"English", u"中文简体"},
    {1083, u"Atualização FW", u"驱动打印", u"Driver Print"},
    {1084, u"CutPaper", u"切纸", u"CutPaper"},
    {1003, u"LAN", u"网口", u"NET"},
    {1001, u"COM", u"串口", u"COM"},
    {1000, u"并口", u"并口", u"LPT"},
    {1030, u"Config. Avançadas", u"高级", u"Advanced"},
    {1028, u"Auto Teste", u"繁体测试", u"Traditional"},
    {1027, u"Teste Guilhotina", u"切纸", u"Cut Paper"},
    {1026, u"Teste Gaveta", u"开钱箱", u"Open cash drawer"},
    {1031, u"Teste Impressão", u"打印", u"Print"},
    {1108, u"Seleção Porta", u"通讯端口选择", u"Port Select"},
    {1109, u"Modelo", u"打印机选择", u"Printer Type"},
    {1110, u"并口设置", u"并口设置", u"LPT Settings"},
    {1111, u"Configuração Porta Serial", u"串口设置", u"COM Settings"},
    {1112, u"Configurações LAN", u"网口设置", u"NET Set"},
    {1113, u"IP Local:", u"本机IP:", u"Local IP:"},
    {1114, u"IP Impressora:", u"打印机IP:", u"Printer IP:"},
    {1115, u"Novo IP:", u"新的IP地址:", u"New IP:"},
    {1116, u"新的ID地址;", u"新的ID:", u"New ID:"},
    {1014, u"Atualizar", u"刷新", u"Refresh"},
    {1015, u"Conectar", u"连接测试", u"Connect"},
    {1016, u"Definir Novo IP", u"设置IP", u"Set New IP"},
    {1017, u"设置ID", u"设置ID", u"New ID"},
    {1117, u"打印内容:", u"打印内容:", u"Content:"},
    {1118, u"次数:", u"次数:", u"Rep:"},
    {1025, u"清空", u"清空", u"Clear"},
    {1081, u"自动发送", u"自动发送", u"AutoSend"},
    {1119, u"周期:", u"周期", u"Cyc"},
    {1067, u"LAN Monitor", u"网络监控", u"NetMonitor"},
    {1213, u"(设置ID后四位)", u"(设置ID后四位)", u"(Set last four ID)"},
    {1148, u"POS printer Technology", u"POS打印机测试软件V3.2", u"POS printer test tool V3.2"},
    {1022, u"Definir IP Auto", u"自动设置IP", u"Auto Set Ip"},
};

// Layout text of a control of the table (nullptr for any other id).
inline const char16_t *LayoutText(int id) {
    // For example, 1015 gives "Conectar", while 1099 matches no row and falls through to nullptr.
    // The result points to a string literal: it stays valid for the whole run and must not be
    // freed.
    for (const LanguageText &text : kLanguageTexts) {
        if (text.id == id) {
            return text.layout;
        }
    }
    return nullptr;
}
