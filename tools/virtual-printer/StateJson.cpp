/*
 * Turns the printer's state into one JSON text, all of it appended to a single string. A
 * JsonObject writes its opening brace when constructed and its closing brace when destroyed, so
 * the C++ scopes shape the nesting: an inner object gets the string right after its key and must
 * be gone before the outer one writes its next key. Stored logos and graphics appear by size only,
 * without their dots.
 */
#include "tools/virtual-printer/StateJson.h"

#include <cstdio>

#include "tools/virtual-printer/CodePages.h"
#include "tools/virtual-printer/Status.h"

namespace vprinter {

namespace {

// Holds a reference to the caller's string, which has to outlive it. Copying is ruled out because
// each copy would add a closing brace of its own.
class JsonObject {
  public:
    explicit JsonObject(std::string &out) : out_(out) { out_ += '{'; }
    ~JsonObject() { out_ += '}'; }
    JsonObject(const JsonObject &) = delete;
    JsonObject &operator=(const JsonObject &) = delete;

    // Writes the comma, the name and the colon, and returns the string so that the caller appends
    // exactly one value. NAME is not escaped, so it has to be free of quotes, backslashes and
    // control characters.
    std::string &Key(const char *name) {
        if (!first_) {
            out_ += ',';
        }
        first_ = false;
        out_ += '"';
        out_ += name;
        out_ += "\":";
        return out_;
    }
    // The wide parameter also turns uint8_t values into numbers; appended directly, they would go
    // in as characters.
    void Int(const char *name, long long value) { Key(name) += std::to_string(value); }
    void Bool(const char *name, bool value) { Key(name) += value ? "true" : "false"; }
    void Text(const char *name, std::string_view value) { Quote(Key(name), value); }

    // Bytes from 0x20 up, other than the quote and the backslash, are copied unchanged, so a UTF-8
    // value stays UTF-8.
    static void Quote(std::string &out, std::string_view value) {
        out += '"';
        for (char ch : value) {
            const auto byte = static_cast<unsigned char>(ch);
            if (ch == '"' || ch == '\\') {
                out += '\\';
                out += ch;
            } else if (byte < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                out += escaped;
            } else {
                out += ch;
            }
        }
        out += '"';
    }

  private:
    std::string &out_;
    bool first_ = true;
};

std::string Dotted(const std::array<uint8_t, 4> &a) {
    char text[20];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", a[0], a[1], a[2], a[3]);
    return text;
}

std::string Mac(const std::array<uint8_t, 6> &m) {
    // Six pairs of digits and five dashes make 17 characters, plus the end mark.
    char text[20];
    std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", m[0], m[1], m[2], m[3], m[4],
                  m[5]);
    return text;
}

// OUT has to end in a key and its colon, as Key leaves it; the object written here is that key's
// value.
void Offset(std::string &out, const MarkOffset &offset) {
    JsonObject o(out);
    o.Bool("set", offset.set);
    o.Int("direction", offset.direction);
    o.Int("value", offset.value);
}

}  // namespace

std::string StateToJson(const PrinterState &s) {
    std::string out;
    {
        // The block around this object ends before the return, so the last brace is in the text
        // when OUT is handed back.
        JsonObject o(out);
        o.Int("codePage", s.codePage);
        o.Text("codePageLabel", CodePageLabel(s.codePage));
        o.Bool("chineseMode", s.chineseMode);
        o.Int("density", s.density);
        o.Int("printWidthIndex", s.printWidthIndex);
        // Index values are kept as received and may lie outside the table. The index is always
        // written, the width only when the table has it: index 2 gives 80, index 8 gives no
        // printWidthMm at all.
        if (s.printWidthIndex >= 0 && s.printWidthIndex < static_cast<int>(kPrintWidthMm.size())) {
            o.Int("printWidthMm", kPrintWidthMm[static_cast<size_t>(s.printWidthIndex)]);
        }
        o.Text("interface", s.interface == Interface::Usb ? "USB" : "emulated serial");
        o.Int("serialSpeedIndex", s.serialSpeedIndex);
        // As for the width: index 1 gives 19200, while index 4 leaves serialSpeed out.
        if (s.serialSpeedIndex >= 0 &&
            s.serialSpeedIndex < static_cast<int>(kSerialSpeeds.size())) {
            o.Int("serialSpeed", kSerialSpeeds[static_cast<size_t>(s.serialSpeedIndex)]);
        }
        o.Bool("beeper", s.beeper);
        o.Int("dipSwitches", s.dipSwitches);
        o.Bool("blackMark", s.blackMark);
        o.Int("blackMarkMaxLength", s.blackMarkMaxLength);
        o.Int("blackMarkWidthLimit", s.blackMarkWidthLimit);
        Offset(o.Key("cutPosition"), s.cutPosition);
        Offset(o.Key("printStart"), s.printStart);
        o.Int("sensitivity", s.sensitivity);
        o.Int("sensitivityHigh", s.sensitivityHigh);
        o.Bool("removeTopBlank", s.removeTopBlank);
        o.Int("blankLineCompression", s.blankLineCompression);
        o.Int("lineSpacingCompression", s.lineSpacingCompression);
        o.Int("barcodeHeightCompression", s.barcodeHeightCompression);
        o.Text("bluetoothName", s.bluetoothName);
        o.Text("bluetoothPin", s.bluetoothPin);
        o.Text("bluetoothUserCommand", s.bluetoothUserCommand);
        o.Text("serialNumber", s.serialNumber);
        {
            // The braces around this object close it before the next key is added to the outer
            // one.
            JsonObject n(o.Key("network"));
            n.Text("mac", Mac(s.network.mac));
            n.Text("ip", Dotted(s.network.ip));
            n.Text("mask", Dotted(s.network.mask));
            n.Text("gateway", Dotted(s.network.gateway));
            n.Int("tcpPort", s.network.tcpPort);
            n.Bool("dhcp", s.network.dhcp);
            n.Text("id", Dotted(s.network.id));
        }
        {
            JsonObject w(o.Key("wifi"));
            w.Int("securityType", s.wifi.securityType);
            w.Text("ssid", s.wifi.ssid);
            w.Text("passPhrase", s.wifi.passPhrase);
            w.Text("lastAtCommand", s.wifi.lastAtCommand);
        }
        // A reference to OUT itself, not a separate text: the array is written in place, and no
        // other key may be added until its bracket is closed.
        std::string &logos = o.Key("nvLogos");
        logos += '[';
        for (size_t i = 0; i < s.nvLogos.size(); ++i) {
            if (i > 0) {
                logos += ',';
            }
            // Destroyed at the end of each round, so its closing brace comes before the comma of
            // the next.
            JsonObject l(logos);
            // The size is kept in bytes across, eight dots each: 48 bytes make 384 dots. It is
            // widened before multiplying so that a large value does not overflow int.
            l.Int("widthDots", static_cast<long long>(s.nvLogos[i].widthBytes) * 8);
            l.Int("heightDots", static_cast<long long>(s.nvLogos[i].heightBands) * 8);
        }
        logos += ']';
        std::string &graphics = o.Key("nvGraphics");
        graphics += '[';
        bool first = true;
        // The map is ordered by (kc1, kc2), so the same graphics come out in the same order
        // whatever order they were stored in. It has no index, hence the flag for the comma.
        for (const auto &[key, graphic] : s.nvGraphics) {
            if (!first) {
                graphics += ',';
            }
            first = false;
            JsonObject g(graphics);
            g.Int("kc1", key.first);
            g.Int("kc2", key.second);
            g.Int("widthDots", graphic.widthDots);
            g.Int("heightDots", graphic.heightDots);
        }
        graphics += ']';
        {
            JsonObject q(o.Key("qr"));
            q.Int("moduleSize", s.qrModuleSize);
            // The level is a single char, made into a one-character string to be quoted as text.
            q.Text("ecc", std::string(1, s.qrEcc));
            // The stored bytes are as received, not UTF-8 by nature, so they are decoded before
            // being quoted.
            q.Text("data", DecodeSettingText(s.qrData));
        }
        o.Int("fullCuts", s.fullCuts);
        o.Int("partialCuts", s.partialCuts);
        o.Int("drawerPulses", s.drawerPulses);
        o.Int("selfTests", s.selfTests);
        {
            JsonObject c(o.Key("status"));
            c.Bool("paperOut", s.status.paperOut);
            c.Bool("paperNearEnd", s.status.paperNearEnd);
            c.Bool("coverOpen", s.status.coverOpen);
            c.Bool("drawerOpen", s.status.drawerOpen);
            c.Bool("offline", s.status.offline);
            c.Bool("feedButton", s.status.feedButton);
            c.Bool("recoverableError", s.status.recoverableError);
            c.Bool("unrecoverableError", s.status.unrecoverableError);
            c.Bool("cutterError", s.status.cutterError);
            // Taken from the same function as the status reply, not worked out again from the
            // flags above.
            const std::vector<uint8_t> bytes = StatusReply(s);
            std::string &list = c.Key("bytes");
            list += '[';
            for (size_t i = 0; i < bytes.size(); ++i) {
                // The choice is in parentheses because + binds tighter than ?:. Bytes 18 and 0
                // give 18,0 between the brackets; an empty reply gives [].
                list += (i > 0 ? "," : "") + std::to_string(bytes[i]);
            }
            list += ']';
        }
        o.Bool("silentStatusPort", s.silentStatusPort);
        o.Int("statusDelayMilliseconds", s.statusDelayMilliseconds);
    }
    return out;
}

}  // namespace vprinter
