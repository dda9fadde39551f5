/*
 * Turns the type and data of a GS k command into a row of modules, or into the reason they are
 * refused. EncodeBarcode passes both to InputFor, which maps the type to a symbology and runs that
 * symbology's check. A check either returns a ZintInput, with the data rewritten into the form
 * zint expects, or fills the refusal string and returns nothing. Data that passes goes to zint,
 * which may still turn it down with its own error text. Nothing is kept between calls: the zint
 * symbol is created, read out and freed within one call.
 */
#include "tools/virtual-printer/render/Barcodes.h"

#include <zint.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace vprinter {

namespace {

// True for an empty string as well, so callers pair it with a length or emptiness check.
bool AllDigits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool LengthIn(std::string_view s, std::initializer_list<size_t> lengths) {
    return std::find(lengths.begin(), lengths.end(), s.size()) != lengths.end();
}

// Leaves printable false and the modules empty, as the defaults have it.
BarcodeEncoding Refuse(std::string reason) {
    BarcodeEncoding result;
    result.refusal = std::move(reason);
    return result;
}

// Check digit of a UPC-A number given without it: odd positions count three times.
char UpcCheckDigit(std::string_view elevenDigits) {
    int sum = 0;
    for (size_t i = 0; i < elevenDigits.size(); ++i) {
        sum += (elevenDigits[i] - '0') * (i % 2 == 0 ? 3 : 1);
    }
    // The outer remainder turns 10 into 0 when the sum is a multiple of ten. For 01234500006 the
    // sum is 3 * 12 + 9 = 45, which gives '5'.
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// The six UPC-E digits of a UPC-A number (number system 0, without check digit), when
// zero suppression can express it.
std::optional<std::string> SuppressZeros(std::string_view upcA) {
    // Offset 0 is the number system; five maker digits and five product digits follow, so the
    // caller must pass all eleven. The last digit of the result tells a reader which of the forms
    // below was used.
    const std::string_view maker = upcA.substr(1, 5);
    const std::string_view product = upcA.substr(6, 5);
    const std::string m(maker);
    // Last digit 0 to 2 is the maker's third digit: 12000 and 00345 give 123450. This test must
    // stay ahead of the next one, which would also match such makers when the product begins with
    // 000.
    if ((maker.substr(2) == "000" || maker.substr(2) == "100" || maker.substr(2) == "200") &&
        product.substr(0, 2) == "00") {
        return m.substr(0, 2) + std::string(product.substr(2, 3)) + m[2];
    }
    // Makers with a third digit of 0 to 2 were taken above, so it is 3 to 9 here: 12300 and 00045
    // give 123453.
    if (maker.substr(3) == "00" && product.substr(0, 3) == "000") {
        return m.substr(0, 3) + std::string(product.substr(3, 2)) + "3";
    }
    // Four maker digits and one product digit: 12340 and 00005 give 123454.
    if (maker[4] == '0' && product.substr(0, 4) == "0000") {
        return m.substr(0, 4) + std::string(product.substr(4, 1)) + "4";
    }
    // The product digit itself ends the result, so it must be 5 to 9 to stay apart from the
    // endings 0 to 4 above: 12345 and 00006 give 123456.
    if (maker[4] != '0' && product.substr(0, 4) == "0000" && product[4] >= '5') {
        return m + std::string(product.substr(4, 1));
    }
    return std::nullopt;
}

// What a check hands to zint. The data may hold zero bytes (Code 93, or Code 128 in set A), so its
// length has to travel with it.
struct ZintInput {
    int symbology = 0;
    std::string data;
};

// UPC-E digits for zint: number system 0 in front of the six.
ZintInput UpcE(std::string_view six) {
    std::string digits(1, '0');
    digits.append(six);
    return ZintInput{BARCODE_UPCE, digits};
}

// Sorts the accepted lengths into three forms: 6 bare digits, 7 or 8 that start with the number
// system, and 11 or 12 of a full UPC-A number still to be shortened.
std::optional<ZintInput> UpcEInput(std::string_view data, std::string &refusal) {
    if (!AllDigits(data) || !LengthIn(data, {6, 7, 8, 11, 12})) {
        refusal = "UPC-E takes 6, 7, 8, 11 or 12 digits";
        return std::nullopt;
    }
    if (data.size() == 6) {
        return UpcE(data);
    }
    if (data[0] != '0') {
        refusal = "UPC-E takes number system 0 only";
        return std::nullopt;
    }
    if (data.size() <= 8) {
        // Already in short form; a check digit in eighth place goes along to zint and is not
        // compared here.
        return ZintInput{BARCODE_UPCE, std::string(data)};
    }
    // The twelfth digit is checked here because it is dropped before zero suppression, so zint
    // would not see a wrong one.
    if (data.size() == 12 && UpcCheckDigit(data.substr(0, 11)) != data[11]) {
        refusal = "UPC-E: wrong check digit of the UPC-A number";
        return std::nullopt;
    }
    const std::optional<std::string> six = SuppressZeros(data.substr(0, 11));
    if (!six) {
        refusal = "UPC-E: the UPC-A number " + std::string(data.substr(0, 11)) +
                  " cannot be zero-suppressed";
        return std::nullopt;
    }
    return UpcE(*six);
}

bool InCode128Set(char set, unsigned char c) {
    return set == 'A' ? c <= 0x5F : c >= 0x20 && c <= 0x7F;
}

// GS k Code 128 data: a code-set prefix {A, {B or {C first, then characters of the set
// in use ({C takes binary values 0-99, each two digits), further {A/{B/{C switches, {S
// for one character of the other of A and B, and {{ for the brace itself.
std::optional<ZintInput> Code128Input(std::string_view data, std::string &refusal) {
    if (data.size() < 2 || data[0] != '{' || (data[1] != 'A' && data[1] != 'B' && data[1] != 'C')) {
        refusal = "Code 128 data must begin with {A, {B or {C";
        return std::nullopt;
    }
    char set = data[1];
    // Stays true while the whole symbol is in set B; a switch to another set or a shift clears it
    // for good, even if the data later returns to B.
    bool onlySetB = set == 'B';
    std::string payload;
    for (size_t i = 2; i < data.size(); ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        // A brace can introduce a code in every set without hiding data: its value 123 lies
        // outside set A and above the 99 of set C. In set B, where it is a character, it has to be
        // doubled.
        if (c == '{') {
            if (i + 1 == data.size()) {
                refusal = "Code 128 data ends inside a { code";
                return std::nullopt;
            }
            const char code = data[++i];
            if (code == 'A' || code == 'B' || code == 'C') {
                set = code;
                onlySetB = onlySetB && code == 'B';
                continue;
            }
            // The shift covers one character and leaves set unchanged. The shifted byte is
            // consumed here, so the loop does not test it against the set in use.
            if (code == 'S' && set != 'C' && i + 1 < data.size()) {
                const char other = set == 'A' ? 'B' : 'A';
                const auto shifted = static_cast<unsigned char>(data[++i]);
                if (!InCode128Set(other, shifted)) {
                    refusal = "Code 128: character out of the shifted code set";
                    return std::nullopt;
                }
                onlySetB = false;
                payload += static_cast<char>(shifted);
                continue;
            }
            if (code == '{' && set == 'B') {
                payload += '{';
                continue;
            }
            refusal = std::string("Code 128: {") + code + " (function characters) is not drawn";
            return std::nullopt;
        }
        // One byte stands for two digits, with the leading zero kept: the values 5 and 42 become
        // 0542.
        if (set == 'C') {
            if (c > 99) {
                refusal = "Code 128: code set C takes values 0 to 99";
                return std::nullopt;
            }
            payload += static_cast<char>('0' + c / 10);
            payload += static_cast<char>('0' + c % 10);
        } else if (InCode128Set(set, c)) {
            payload += static_cast<char>(c);
        } else {
            refusal = "Code 128: character out of code set ";
            refusal += set;
            return std::nullopt;
        }
    }
    // Reached by data made of set codes alone, such as {A{B.
    if (payload.empty()) {
        refusal = "Code 128 data holds no character";
        return std::nullopt;
    }
    // zint picks code sets on its own; only a symbol written wholly in set B keeps the
    // printer's bars exactly, any other one still carries the same characters.
    return ZintInput{onlySetB ? BARCODE_CODE128B : BARCODE_CODE128, payload};
}

std::optional<ZintInput> Code39Input(std::string_view data, std::string &refusal) {
    std::string_view body = data;
    // The asterisks are the start and stop characters, which zint adds itself: *AB* becomes AB.
    // The size test keeps a lone * from counting as both ends; it is refused below instead.
    if (body.size() >= 2 && body.front() == '*' && body.back() == '*') {
        body = body.substr(1, body.size() - 2);
    }
    const std::string_view allowed = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%+-./";
    if (body.empty() || body.find_first_not_of(allowed) != std::string_view::npos) {
        refusal = "Code 39 takes 0-9, A-Z, blank and $ % + - . /";
        return std::nullopt;
    }
    return ZintInput{BARCODE_CODE39, std::string(body)};
}

std::optional<ZintInput> CodabarInput(std::string_view data, std::string &refusal) {
    std::string upper(data);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'd' ? static_cast<char>(c - 32) : c; });
    const std::string_view ends = "ABCD";
    // The size test comes first because front and back need a non-empty string. The search from
    // index 1 stops at the stop letter at the latest, so a hit before the last index is a bad
    // character: A12B stops at 3 and passes, A1C2B stops at 2 and is refused.
    if (upper.size() < 2 || ends.find(upper.front()) == std::string_view::npos ||
        ends.find(upper.back()) == std::string_view::npos ||
        upper.find_first_not_of("0123456789-$:/.+", 1) < upper.size() - 1) {
        refusal = "Codabar takes a start and stop character A-D around 0-9 - $ : / . +";
        return std::nullopt;
    }
    return ZintInput{BARCODE_CODABAR, upper};
}

std::optional<ZintInput> InputFor(int type, std::string_view data, std::string &refusal) {
    // Function A numbers are moved onto the function B ones, so 4 becomes 69, Code 39. Other
    // values stay as they are, and an unknown one reaches the message at the end as the caller
    // gave it.
    if (type >= 0 && type <= 6) {
        type += static_cast<int>(BarcodeType::UpcA);
    }
    switch (static_cast<BarcodeType>(type)) {
        case BarcodeType::UpcA:
            if (AllDigits(data) && LengthIn(data, {11, 12})) {
                return ZintInput{BARCODE_UPCA, std::string(data)};
            }
            refusal = "UPC-A takes 11 or 12 digits";
            return std::nullopt;
        case BarcodeType::UpcE:
            return UpcEInput(data, refusal);
        // Both EAN sizes go to the same zint symbology; the two cases differ in the lengths they
        // let through.
        case BarcodeType::Ean13:
            if (AllDigits(data) && LengthIn(data, {12, 13})) {
                return ZintInput{BARCODE_EANX, std::string(data)};
            }
            refusal = "EAN-13 takes 12 or 13 digits";
            return std::nullopt;
        case BarcodeType::Ean8:
            if (AllDigits(data) && LengthIn(data, {7, 8})) {
                return ZintInput{BARCODE_EANX, std::string(data)};
            }
            refusal = "EAN-8 takes 7 or 8 digits";
            return std::nullopt;
        case BarcodeType::Code39:
            return Code39Input(data, refusal);
        // Interleaved 2 of 5 codes digits in pairs, hence the even count.
        case BarcodeType::Itf:
            if (AllDigits(data) && !data.empty() && data.size() % 2 == 0) {
                return ZintInput{BARCODE_C25INTER, std::string(data)};
            }
            refusal = "ITF takes an even number of digits";
            return std::nullopt;
        case BarcodeType::Codabar:
            return CodabarInput(data, refusal);
        case BarcodeType::Code93:
            // Without the cast, bytes from 0x80 up would be negative where char is signed and
            // would pass the test.
            if (!data.empty() && std::all_of(data.begin(), data.end(), [](char c) {
                    return static_cast<unsigned char>(c) < 0x80;
                })) {
                return ZintInput{BARCODE_CODE93, std::string(data)};
            }
            refusal = "Code 93 takes 1 or more characters 00-7F";
            return std::nullopt;
        case BarcodeType::Code128:
            return Code128Input(data, refusal);
    }
    refusal = "unknown bar code type " + std::to_string(type);
    return std::nullopt;
}

// Lets unique_ptr free the symbol on every return path of EncodeBarcode.
struct SymbolDeleter {
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};

}  // namespace

BarcodeEncoding EncodeBarcode(int type, std::string_view data) {
    std::string refusal;
    const std::optional<ZintInput> input = InputFor(type, data, refusal);
    if (!input) {
        return Refuse(refusal);
    }
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        return Refuse("zint: out of memory");
    }
    symbol->symbology = input->symbology;
    // Bytes are encoded as they come, without being read as UTF-8.
    symbol->input_mode = DATA_MODE;
    const int status =
        ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(input->data.data()),
                        static_cast<int>(input->data.size()));
    // Smaller non-zero values are warnings, and the symbol is still drawn. The error text is
    // copied into the result before the symbol is freed.
    if (status >= ZINT_ERROR) {
        return Refuse(symbol->errtxt);
    }
    BarcodeEncoding result;
    result.printable = true;
    result.modules.dark.resize(static_cast<size_t>(symbol->width));
    // zint keeps each row as packed bits, least significant bit first.
    for (int x = 0; x < symbol->width; ++x) {
        // A linear symbol has its bars in row 0. Module 10, for example, is bit 2 of byte 1.
        result.modules.dark[static_cast<size_t>(x)] =
            ((symbol->encoded_data[0][x >> 3] >> (x & 7)) & 1) != 0;
    }
    result.modules.hri = reinterpret_cast<const char *>(symbol->text);
    return result;
}

}  // namespace vprinter
