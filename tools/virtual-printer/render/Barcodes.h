#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vprinter {

// GS k symbol types, function B numbering; function A types 0-6 are the same symbols.
enum class BarcodeType {
    UpcA = 65,
    UpcE = 66,
    Ean13 = 67,
    Ean8 = 68,
    Code39 = 69,
    Itf = 70,
    Codabar = 71,
    Code93 = 72,
    Code128 = 73,
};

// One row of modules of a linear symbol and its human-readable line.
struct BarcodeModules {
    std::vector<bool> dark;  // left to right, one entry per module
    std::string hri;
};

// The outcome of GS k: the modules, or why the printer refuses the data (a real
// printer prints nothing for a refused symbol).
struct BarcodeEncoding {
    bool printable = false;
    BarcodeModules modules;
    std::string refusal;
};

// Checks the data the way a receipt printer checks GS k data (lengths, character sets,
// UPC-E zero suppression, Code 128 code-set prefixes) and encodes what it accepts.
BarcodeEncoding EncodeBarcode(int type, std::string_view data);

}  // namespace vprinter
