// The printer's own network and Wi-Fi parameters (the network settings window), under
// "set". The values not given are the window's: those of section NET of Printer.ini.
#include "cli/Choices.h"
#include "cli/CliTexts.h"
#include "cli/Commands.h"
#include "cli/Input.h"
#include "config/core/DialogNumbers.h"
#include "link/Conversions.h"
#include "link/Settings.h"
#include "link/StatusText.h"
#include "net/core/NetCommands.h"
#include "net/core/NetKeys.h"

#include <memory>

namespace {

// The options as typed. For the addresses and the security type an empty string means not given;
// for the network name and the key it is an unset optional, and in each case the value then comes
// from Printer.ini.
struct NetOptions {
    std::string ip;
    std::string mask;
    std::string gateway;
    std::optional<std::string> ssid;
    std::optional<std::string> key;
    std::string security;
};

// The same values once resolved, ready to be put into a command: addresses as numbers, and the
// security type as its position in the list or kNoSecurityType.
struct NetValues {
    uint32_t ip = 0;
    uint32_t mask = 0;
    uint32_t gateway = 0;
    std::u16string ssid;
    std::u16string key;
    uint8_t security = kNoSecurityType;
};

// The options are bound by reference and written during parsing, so the struct must outlive the
// function that sets up the command. The callers hold it in a shared pointer that the callback
// shares.
void AddAddressOptions(CLI::App *command, NetOptions &options) {
    command->add_option("--ip", options.ip, "The printer's IP address (\"IP Impressora\")");
    command->add_option("--mask", options.mask, "Its subnet mask (\"Máscara de Rede\")");
    command->add_option("--gateway", options.gateway, "Its gateway (\"Gateway\")");
}

void AddWifiOptions(CLI::App *command, NetOptions &options) {
    command->add_option("--ssid", options.ssid, "Network name (default SSID)");
    command->add_option("--key", options.key, "Pass phrase (default KEY)");
    command->add_option("--security", options.security,
                        "Security type: NULL, WEP64, WEP128, WPA_AES_PSK, WPA_TKIP_PSK, "
                        "WPA_TKIP_AES_PSK, WPA2_AES_PSK, WPA2_TKIP, WPA2_TKIP_AES_PSK, "
                        "WPA_WPA2_MixedMode or its number 0 to 9 (default KEYT)");
}

// False means that the typed address was refused and the run already told. A stored address is
// parsed without a refusal here, so only typed text can stop the command.
bool ReadAddress(const std::string &typed, const IniTextKey &key, uint32_t &address,
                 CommandRun &run) {
    if (typed.empty()) {
        address = ParseDottedAddress(ReadKey(key));
        return true;
    }
    const auto chosen = ChooseAddress(typed, run);
    address = chosen.value_or(0);
    return chosen.has_value();
}

// Follows the pattern of ReadAddress: a value not given is read from Printer.ini and succeeds,
// while a typed one must be valid UTF-8.
bool ReadWifiText(const std::optional<std::string> &typed, const IniTextKey &key,
                  std::u16string &text, CommandRun &run) {
    if (!typed) {
        text = ReadKey(key);
        return true;
    }
    const auto argument = TextArgument(*typed, run);
    text = argument.value_or(u"");
    return argument.has_value();
}

// The window opens with every value from Printer.ini; the options given replace them.
std::optional<NetValues> ReadNetValues(const NetOptions &options, CommandRun &run) {
    NetValues values;
    // Evaluation stops at the first refusal, so one bad option gives one message. All values are
    // resolved whichever command asks; "net" simply makes no use of the Wi-Fi ones.
    if (!ReadAddress(options.ip, keys::kNetIp, values.ip, run) ||
        !ReadAddress(options.mask, keys::kNetMask, values.mask, run) ||
        !ReadAddress(options.gateway, keys::kNetGateway, values.gateway, run) ||
        !ReadWifiText(options.ssid, keys::kNetSsid, values.ssid, run) ||
        !ReadWifiText(options.key, keys::kNetKey, values.key, run)) {
        return std::nullopt;
    }
    if (options.security.empty()) {
        // A stored number outside the list is not refused but read as no security type, unlike a
        // typed one, which is refused below.
        const int stored = ReadKey(keys::kNetSecurityType);
        values.security =
            (stored >= 0 && stored < kSecurityTypeCount) ? uint8_t(stored) : kNoSecurityType;
        return values;
    }
    std::optional<int> type = FindLine(Utf16(options.security), kSecurityTypes);
    // A line of the list is tried first and a number only when none matches. With the numbers 0 to
    // 9, "3" selects the line at position 3, while "12" matches neither way and is refused with
    // the whole list.
    const auto number = ParseDialogInt(Utf16(options.security));
    if (!type && number && *number >= 0 && *number < kSecurityTypeCount) {
        type = *number;
    }
    if (!type) {
        RefuseNotInList(options.security, JoinLines(kSecurityTypes), run);
        return std::nullopt;
    }
    values.security = uint8_t(*type);
    return values;
}

void StoreAddresses(const NetValues &values, CommandRun &run) {
    // The results are joined with &= rather than &&, so a failed write does not keep the later
    // ones from being tried, and a single report covers them all.
    bool written = WriteIniAddress(std::u16string(keys::kNetIp.key), values.ip);
    written &= WriteIniAddress(std::u16string(keys::kNetMask.key), values.mask);
    written &= WriteIniAddress(std::u16string(keys::kNetGateway.key), values.gateway);
    ReportSettingsWrite(written, run);
}

void StoreWifi(const NetValues &values, CommandRun &run) {
    bool written = WriteKey(keys::kNetSsid, values.ssid);
    written &= WriteKey(keys::kNetKey, values.key);
    // No security type is stored as -1. ReadNetValues finds that below 0 and turns it back into
    // kNoSecurityType, so the value survives a store and a load.
    written &= WriteKey(keys::kNetSecurityType,
                        values.security == kNoSecurityType ? -1 : int(values.security));
    ReportSettingsWrite(written, run);
}

void RefuseTooLong(CommandRun &run) {
    run.Refuse(FillIn(Pick(kNetTextTooLongZh, kNetTextTooLongEn), {Number(kNetCommandAreaSize)}));
}

// The command builders take bytes, so the name and the key are converted before the call, and not
// inside it.
std::string Ansi(const std::u16string &text) {
    return ToCodePage(text, kAnsiCodePage);
}

void AddNet(CLI::App &set, ChosenCommand &chosen) {
    auto options = std::make_shared<NetOptions>();
    CLI::App *command = AddCommand(
        set, "net",
        "The printer's network addresses: each one given alone is sent with its own command "
        "(\"Grava IP\", \"Grava Máscara\", \"Grava Gateway\"); all three together go in one "
        "(\"Grava Todos Parâmetros Acima\") and are stored in Printer.ini");
    AddAddressOptions(command, *options);
    OnChosen(command, chosen, [options](CommandRun &run) {
        // Decided from the typed options and not from the resolved values, because ReadNetValues
        // fills the gaps from Printer.ini and would make every address look given.
        const bool all =
            !options->ip.empty() && !options->mask.empty() && !options->gateway.empty();
        // Tested before anything is read: with no address typed, the stored ones would be loaded
        // but none of them sent.
        if (options->ip.empty() && options->mask.empty() && options->gateway.empty()) {
            run.Refuse(
                FillIn(Pick(kNothingToSetZh, kNothingToSetEn), {u"--ip, --mask, --gateway"}));
            return;
        }
        const auto values = ReadNetValues(*options, run);
        if (!values) {
            return;
        }
        // Only the complete set is written to Printer.ini. One or two addresses go to the printer
        // and leave the stored ones as they were.
        if (all) {
            run.Send(SetAllAddressesCommand(values->ip, values->mask, values->gateway));
            StoreAddresses(*values, run);
            return;
        }
        // Each address given makes a send of its own, in this order: --ip with --mask gives two
        // sends and no gateway command.
        if (!options->ip.empty()) {
            run.Send(SetIpCommand(values->ip));
        }
        if (!options->mask.empty()) {
            run.Send(SetMaskCommand(values->mask));
        }
        if (!options->gateway.empty()) {
            run.Send(SetGatewayCommand(values->gateway));
        }
    });
}

// No option is required here, unlike for "net": with none typed, the stored name, key and security
// type are sent again.
void AddWifi(CLI::App &set, ChosenCommand &chosen) {
    auto options = std::make_shared<NetOptions>();
    CLI::App *command = AddCommand(
        set, "wifi",
        "The printer's Wi-Fi network, pass phrase and security type (\"WIFI设置以上内容\"), "
        "stored in Printer.ini");
    AddWifiOptions(command, *options);
    OnChosen(command, chosen, [options](CommandRun &run) {
        const auto values = ReadNetValues(*options, run);
        if (!values) {
            return;
        }
        const auto block = SetWifiCommand(values->security, Ansi(values->ssid), Ansi(values->key));
        // An empty result means that the texts do not fit the command. Returning here leaves both
        // the printer and Printer.ini untouched.
        if (!block) {
            RefuseTooLong(run);
            return;
        }
        run.Send(*block);
        StoreWifi(*values, run);
    });
}

// Both groups of options fill one struct, so a single ReadNetValues resolves them together.
// Whatever is not typed is sent with its stored value; giving only --ssid still sends all three
// addresses.
void AddNetAndWifi(CLI::App &set, ChosenCommand &chosen) {
    auto options = std::make_shared<NetOptions>();
    CLI::App *command =
        AddCommand(set, "net-wifi",
                   "The addresses and the Wi-Fi settings in one command (\"全部设置\"), stored in "
                   "Printer.ini");
    AddAddressOptions(command, *options);
    AddWifiOptions(command, *options);
    OnChosen(command, chosen, [options](CommandRun &run) {
        const auto values = ReadNetValues(*options, run);
        if (!values) {
            return;
        }
        const auto block =
            SetEverythingCommand(values->ip, values->mask, values->gateway, values->security,
                                 Ansi(values->ssid), Ansi(values->key));
        if (!block) {
            RefuseTooLong(run);
            return;
        }
        run.Send(*block);
        // The two stores are independent, each reporting its own result, so a failure with the
        // addresses does not hold back the Wi-Fi values.
        StoreAddresses(*values, run);
        StoreWifi(*values, run);
    });
}

void AddWifiCommand(CLI::App &set, ChosenCommand &chosen) {
    auto typed = std::make_shared<std::string>();
    CLI::App *command = AddCommand(
        set, "wifi-command",
        "Passes an AT command to the Wi-Fi module (\"CMD Set\"), blanks at both ends removed");
    command->add_option("command", *typed, "For example AT+SIP=0")->required();
    OnChosen(command, chosen, [typed](CommandRun &run) {
        const auto text = TextArgument(*typed, run);
        if (!text) {
            return;
        }
        const AtCommandResult result = BuildAtCommand(*text);
        // Only the last case uses the block; both refusals return without a send. A new refusal
        // value needs a case of its own here, since without one the command would end with neither
        // a send nor a message.
        switch (result.refusal) {
            case AtCommandRefusal::TooShort:
                run.Refuse(kAtCommandTooShort);
                return;
            case AtCommandRefusal::TooLong:
                RefuseTooLong(run);
                return;
            case AtCommandRefusal::None:
                run.Send(result.block);
                return;
        }
    });
}

}  // namespace

void AddNetworkCommands(CLI::App &set, ChosenCommand &chosen) {
    AddNet(set, chosen);
    AddWifi(set, chosen);
    AddNetAndWifi(set, chosen);
    AddWifiCommand(set, chosen);
}
