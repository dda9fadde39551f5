// The paper's one-bit pictures, drawn a row at a time, against the plainest way to draw
// them: one dot at a time, each checked against the edges.
#include "tools/virtual-printer/render/Dots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vprinter::Dots;

// A dot grid kept the obvious way.
struct Grid {
    int width;
    int height;
    std::vector<bool> dark = std::vector<bool>(static_cast<size_t>(width) * height, false);

    void Set(int x, int y) {
        if (x >= 0 && y >= 0 && x < width && y < height) {
            dark[static_cast<size_t>(y) * width + x] = true;
        }
    }
    void Draw(const Grid &source, int x, int y, int scaleX, int scaleY) {
        for (int sy = 0; sy < source.height; ++sy) {
            for (int sx = 0; sx < source.width; ++sx) {
                if (!source.dark[static_cast<size_t>(sy) * source.width + sx]) {
                    continue;
                }
                for (int dy = 0; dy < scaleY; ++dy) {
                    for (int dx = 0; dx < scaleX; ++dx) {
                        Set(x + sx * scaleX + dx, y + sy * scaleY + dy);
                    }
                }
            }
        }
    }
};

std::string Picture(const Dots &dots) {
    std::string out;
    for (int y = 0; y < dots.height(); ++y) {
        for (int x = 0; x < dots.width(); ++x) {
            out += dots.Get(x, y) ? '#' : '.';
        }
        out += '\n';
    }
    return out;
}

std::string Picture(const Grid &grid) {
    std::string out;
    for (int y = 0; y < grid.height; ++y) {
        for (int x = 0; x < grid.width; ++x) {
            out += grid.dark[static_cast<size_t>(y) * grid.width + x] ? '#' : '.';
        }
        out += '\n';
    }
    return out;
}

// A source with dots in every column position of a byte, at both ends of each row.
void Pattern(int width, int height, Dots &dots, Grid &grid) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if ((x * 5 + y * 3) % 7 < 3 || x == 0 || x == width - 1) {
                dots.Set(x, y);
                grid.Set(x, y);
            }
        }
    }
}

TEST(DotsTest, DrawingLandsEveryDotWhereDotByDotDrawingPutsItAndCutsAtEveryEdge) {
    struct Case {
        int sourceWidth, sourceHeight, scaleX, scaleY;
    };
    // Cells up to 32 dots wide and wider rows, every scale the paper uses and one beyond.
    const Case cases[] = {{12, 24, 1, 1}, {9, 17, 2, 1}, {24, 24, 1, 2}, {13, 5, 3, 3},
                          {1, 1, 8, 8},   {17, 3, 8, 1}, {8, 8, 1, 8},   {32, 3, 1, 2},
                          {33, 4, 5, 2},  {40, 3, 1, 1}, {5, 3, 9, 2}};
    // Paper a whole number of bytes wide, and one whose rows end inside a byte.
    for (const int pageWidth : {64, 45}) {
        for (const Case &c : cases) {
            Dots source(c.sourceWidth, c.sourceHeight);
            Grid sourceGrid{c.sourceWidth, c.sourceHeight};
            Pattern(c.sourceWidth, c.sourceHeight, source, sourceGrid);
            const int drawnWidth = c.sourceWidth * c.scaleX;
            const int drawnHeight = c.sourceHeight * c.scaleY;
            const int pageHeight = 40;
            // Wholly outside on every side, across each edge, and inside at every offset
            // within a byte.
            std::vector<int> xs = {-drawnWidth - 3,        -drawnWidth,   1 - drawnWidth, -9, -1,
                                   pageWidth - drawnWidth, pageWidth - 1, pageWidth};
            for (int x = 0; x < 9; ++x) {
                xs.push_back(x);
            }
            const int ys[] = {-drawnHeight,   1 - drawnHeight, -1, 0, 3, pageHeight - drawnHeight,
                              pageHeight - 1, pageHeight};
            for (const int x : xs) {
                for (const int y : ys) {
                    Dots page(pageWidth, pageHeight);
                    Grid expected{pageWidth, pageHeight};
                    // Something already on the page stays: drawing adds dots.
                    page.Set(pageWidth - 1, pageHeight - 1);
                    expected.Set(pageWidth - 1, pageHeight - 1);
                    page.Draw(source, x, y, c.scaleX, c.scaleY);
                    expected.Draw(sourceGrid, x, y, c.scaleX, c.scaleY);
                    ASSERT_EQ(Picture(page), Picture(expected))
                        << c.sourceWidth << "x" << c.sourceHeight << " scaled " << c.scaleX << "x"
                        << c.scaleY << " at " << x << "," << y << " on " << pageWidth;
                }
            }
        }
    }
}

TEST(DotsTest, RectanglesFillExactlyTheirDotsCutAtTheEdges) {
    const struct {
        int x, y, w, h;
    } rects[] = {{0, 0, 1, 1},    {3, 2, 5, 1},     {7, 0, 2, 3},   {8, 1, 8, 2},  {5, 0, 30, 1},
                 {-4, -2, 10, 4}, {40, 30, 20, 20}, {0, 0, 45, 40}, {12, 5, 0, 3}, {12, 5, 3, 0},
                 {-9, 3, 5, 2},   {45, 3, 5, 2},    {3, -5, 2, 5},  {3, 40, 2, 5}};
    for (const auto &r : rects) {
        Dots page(45, 40);
        Grid expected{45, 40};
        page.FillRect(r.x, r.y, r.w, r.h);
        for (int y = r.y; y < r.y + r.h; ++y) {
            for (int x = r.x; x < r.x + r.w; ++x) {
                expected.Set(x, y);
            }
        }
        ASSERT_EQ(Picture(page), Picture(expected))
            << r.x << "," << r.y << " " << r.w << "x" << r.h;
    }
}

}  // namespace
