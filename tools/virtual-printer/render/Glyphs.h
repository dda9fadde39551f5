#pragma once

#include "tools/virtual-printer/render/Dots.h"

#include <QFont>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vprinter {

// Character cells of the printer's two fonts, in dots.
inline constexpr int kFontACellWidth = 12;
inline constexpr int kFontACellHeight = 24;
inline constexpr int kFontBCellWidth = 9;
inline constexpr int kFontBCellHeight = 17;

// Fonts tried in this order for the double cells of Chinese characters: collections
// with a monospaced face.
std::vector<std::string> DefaultCjkFontFiles();
// Fonts tried in this order for the single cells: a monospaced face whose box-drawing
// characters and blocks are one cell wide and join up, as in the printer's code pages
// (the CJK faces draw those two cells wide).
std::vector<std::string> DefaultLatinFontFiles();

// East Asian wide and full-width characters take two cells, as the printer prints the
// double-byte characters of its Chinese mode.
bool IsWideCharacter(char32_t c);

// Draws characters into printer cells once and keeps them as dots. Needs a
// QGuiApplication; glyphs may be asked for from any one thread at a time.
class Glyphs {
  public:
    static std::unique_ptr<Glyphs> Load(const std::vector<std::string> &cjkFontFiles,
                                        const std::vector<std::string> &latinFontFiles,
                                        std::string &error);

    // The undecorated, unscaled cell of the character: 12 x 24 (font A) or 9 x 17
    // (font B), twice as wide for wide characters.
    const Dots &Cell(char32_t c, bool fontB) {
        if (c < kNearCharacters && near_[fontB ? 1 : 0][c] != nullptr) {
            return *near_[fontB ? 1 : 0][c];
        }
        return FarCell(c, fontB);
    }

    // Gives the font files back to the font database.
    ~Glyphs();
    Glyphs(const Glyphs &) = delete;
    Glyphs &operator=(const Glyphs &) = delete;

  private:
    Glyphs(const QString &cjkFamily, const QString &latinFamily, std::vector<int> fontIds);
    // Draws the cell the first time, and keeps it.
    const Dots &FarCell(char32_t c, bool fontB);
    Dots Draw(char32_t c, bool fontB) const;

    std::vector<int> fontIds_;
    // By font B, then by wide cell.
    QFont fonts_[2][2];
    std::unordered_map<uint64_t, Dots> cells_;
    // The cells of the first characters, the code pages' own, found without the map.
    static constexpr char32_t kNearCharacters = 0x2600;
    const Dots *near_[2][kNearCharacters] = {};
};

}  // namespace vprinter
