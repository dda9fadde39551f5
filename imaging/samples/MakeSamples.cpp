// Draws the program's sample pictures and writes them as 24-bit BMP files:
//   <folder>/myTitle/bitmap11.bmp               the logo window's default picture
//   <folder>/Logo_Sample/receipt_header_384.bmp a header as wide as a 58 mm receipt
//   <folder>/Logo_Sample/pattern_8x8.bmp        a one-dot checkerboard
//   <folder>/Logo_Sample/pattern_100x50.bmp     a frame with a grid and a diagonal
// The same pictures come out on every run.

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Colour {
    uint8_t r, g, b;
};

constexpr Colour kWhite{255, 255, 255};
constexpr Colour kBlack{0, 0, 0};
constexpr Colour kNavy{20, 40, 110};
constexpr Colour kRed{200, 30, 30};

// The pixels lie row by row with the top row first, so (x, y) is at y * width_ + x. Every drawing
// method ends in Fill, which drops what falls outside, so shapes may run over the edge. WriteBmp
// turns the rows round for the file.
class Canvas {
  public:
    // The canvas starts out white, so the pictures draw only their ink. The cast widens the
    // product before the multiplication; both sides must not be negative, since they are converted
    // to an unsigned size.
    Canvas(int width, int height)
        : width_(width), height_(height), pixels_(size_t(width) * height, kWhite) {}

    // The bounds are tested for each pixel, so a rectangle partly or wholly outside is clipped
    // instead of writing beyond pixels_. A zero or negative w or h draws nothing.
    void Fill(int x, int y, int w, int h, Colour colour) {
        for (int row = y; row < y + h; ++row) {
            for (int column = x; column < x + w; ++column) {
                if (column >= 0 && column < width_ && row >= 0 && row < height_) {
                    pixels_[size_t(row) * width_ + column] = colour;
                }
            }
        }
    }
    void Dot(int x, int y, Colour colour) { Fill(x, y, 1, 1, colour); }
    // The four bands overlap in the corners, which does no harm because they share one colour.
    void Frame(int thickness, Colour colour) {
        Fill(0, 0, width_, thickness, colour);
        Fill(0, height_ - thickness, width_, thickness, colour);
        Fill(0, 0, thickness, height_, colour);
        Fill(width_ - thickness, 0, thickness, height_, colour);
    }

    // 5 x 7 capitals, each dot drawn scale x scale, one blank column between letters.
    int TextWidth(const std::string &text, int scale) const {
        // A letter takes 6 dots with its blank column, and the blank after the last one is taken
        // off: "KORVEX" at scale 6 is 6 * 36 - 6 = 210 pixels. The text must not be empty, or the
        // width is negative.
        return int(text.size()) * 6 * scale - scale;
    }
    // x and y are the top left corner of the first letter. A character without a glyph draws
    // nothing but still moves x on, which is how the space works.
    void Text(int x, int y, const std::string &text, int scale, Colour colour) {
        for (char letter : text) {
            const auto &rows = Glyph(letter);
            for (int row = 0; row < 7; ++row) {
                for (int column = 0; column < 5; ++column) {
                    // Bit 4 is the leftmost of the five columns: 0x04, the stem of the T, matches
                    // 0x10 >> 2 and so lights column 2, the middle.
                    if (rows[size_t(row)] & (0x10 >> column)) {
                        Fill(x + column * scale, y + row * scale, scale, scale, colour);
                    }
                }
            }
            x += 6 * scale;
        }
    }

    bool WriteBmp(const std::filesystem::path &path) const {
        // BMP rows are padded to a multiple of four bytes: 50 pixels are 150 bytes and take 152,
        // while 100 pixels are 300 and need no padding.
        const int rowBytes = (width_ * 3 + 3) / 4 * 4;
        const uint32_t dataSize = uint32_t(rowBytes) * height_;
        std::vector<uint8_t> file;
        // Shifting writes the low byte first, as BMP wants, whatever the byte order of the
        // machine.
        auto put = [&file](uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i) {
                file.push_back(uint8_t(value >> (8 * i)));
            }
        };
        file.push_back('B');
        file.push_back('M');
        // 54 is the 14-byte file header plus the 40-byte info header; the pixel data starts right
        // behind them.
        put(54 + dataSize, 4);
        put(0, 4);
        put(54, 4);
        put(40, 4);  // BITMAPINFOHEADER
        put(uint32_t(width_), 4);
        put(uint32_t(height_), 4);  // bottom-up rows
        put(1, 2);
        put(24, 2);
        put(0, 4);
        put(dataSize, 4);
        put(2835, 4);  // 72 dpi
        put(2835, 4);
        put(0, 4);
        put(0, 4);
        // The positive height in the header promises the bottom row first, so the rows must be
        // written in reverse.
        for (int y = height_ - 1; y >= 0; --y) {
            for (int x = 0; x < width_; ++x) {
                const Colour &c = pixels_[size_t(y) * width_ + x];
                file.push_back(c.b);
                file.push_back(c.g);
                file.push_back(c.r);
            }
            file.insert(file.end(), size_t(rowBytes - width_ * 3), 0);
        }
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char *>(file.data()), std::streamsize(file.size()));
        // A path that cannot be opened also ends here as false, since the write on a failed stream
        // does nothing.
        return bool(out);
    }

    int width() const { return width_; }
    int height() const { return height_; }

  private:
    // Only the letters of the sample texts are in the table; a new text needs its other capitals
    // added, or they come out blank. The reference stays valid because both tables are static.
    static const std::array<uint8_t, 7> &Glyph(char letter) {
        static const std::array<uint8_t, 7> kSpace{};
        static const struct {
            char letter;
            std::array<uint8_t, 7> rows;
        } kGlyphs[] = {
            {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
            {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
            {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
            {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
            {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
            {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
            {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
            {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
            {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
        };
        for (const auto &glyph : kGlyphs) {
            if (glyph.letter == letter) {
                return glyph.rows;
            }
        }
        return kSpace;
    }

    int width_;
    int height_;
    std::vector<Colour> pixels_;
};

Canvas Logo() {
    Canvas logo(256, 64);
    logo.Frame(3, kNavy);
    // The text is 210 wide, so it starts at (256 - 210) / 2 = 23, the same left edge and width as
    // the red line below. Changing the text or scale means changing that line too.
    logo.Text((256 - logo.TextWidth("KORVEX", 6)) / 2, 8, "KORVEX", 6, kNavy);
    logo.Fill(23, 54, 210, 3, kRed);
    return logo;
}

Canvas ReceiptHeader() {
    Canvas header(384, 104);
    header.Text((384 - header.TextWidth("KORVEX", 8)) / 2, 8, "KORVEX", 8, kBlack);
    header.Fill(16, 72, 352, 4, kBlack);
    header.Text((384 - header.TextWidth("POS TEST", 2)) / 2, 84, "POS TEST", 2, kBlack);
    return header;
}

Canvas Checkerboard() {
    Canvas board(8, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            if ((x + y) % 2 == 0) {
                board.Dot(x, y, kBlack);
            }
        }
    }
    return board;
}

Canvas Grid() {
    Canvas grid(100, 50);
    grid.Frame(1, kBlack);
    for (int x = 10; x < 100; x += 10) {
        grid.Fill(x, 0, 1, 50, kBlack);
    }
    // Two dots across for each row down, so the diagonal ends at columns 98 and 99 in row 49, the
    // bottom right corner.
    for (int i = 0; i < 50; ++i) {
        grid.Dot(2 * i, i, kBlack);
        grid.Dot(2 * i + 1, i, kBlack);
    }
    return grid;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder beside the executable>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    // With an error code the calls do not throw. The code is not looked at: a folder that is
    // missing afterwards shows when its picture cannot be written.
    std::error_code error;
    std::filesystem::create_directories(folder / "myTitle", error);
    std::filesystem::create_directories(folder / "Logo_Sample", error);
    const struct {
        std::filesystem::path path;
        Canvas canvas;
    } pictures[] = {
        {folder / "myTitle" / "bitmap11.bmp", Logo()},
        {folder / "Logo_Sample" / "receipt_header_384.bmp", ReceiptHeader()},
        {folder / "Logo_Sample" / "pattern_8x8.bmp", Checkerboard()},
        {folder / "Logo_Sample" / "pattern_100x50.bmp", Grid()},
    };
    for (const auto &picture : pictures) {
        if (!picture.canvas.WriteBmp(picture.path)) {
            std::fprintf(stderr, "cannot write %s\n", picture.path.string().c_str());
            return 1;
        }
    }
    return 0;
}
