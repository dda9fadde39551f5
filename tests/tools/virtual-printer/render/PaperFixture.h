/*
 * Gives each test a fresh renderer that writes numbered receipts into a temporary folder and
 * collects its messages in reports. Tests draw through the renderer, cut, and then read the files
 * back by receipt number as a picture or a transcript. The free functions below turn a picture
 * into something comparable: single dots, a text map of a rectangle, or the contents of its
 * barcodes.
 */
#pragma once

#include "tests/support/TempFolder.h"
#include "tools/virtual-printer/render/ReceiptRenderer.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// A paper roll writing into its own temporary folder, and readers for what it wrote.
class PaperTest : public ::testing::Test {
  protected:
    void SetUp() override { renderer = MakeRenderer(); }

    std::unique_ptr<vprinter::ReceiptRenderer> MakeRenderer(
        int paperDots = vprinter::kDefaultPaperDots,
        int maxPageDots = vprinter::kDefaultMaxPageDots) {
        vprinter::RendererOptions options;
        options.outDir = folder.path();
        options.paperDots = paperDots;
        options.maxPageDots = maxPageDots;
        options.report = [this](const std::string &message) { reports.push_back(message); };
        std::string error;
        auto made = vprinter::ReceiptRenderer::Create(options, error);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function must
        // return one. The caller may therefore get null.
        EXPECT_NE(made, nullptr) << error;
        return made;
    }

    std::string PicturePath(int number) const { return folder.file(Name(number, "png")); }

    QImage Picture(int number) const {
        QImage picture(QString::fromStdString(PicturePath(number)));
        EXPECT_FALSE(picture.isNull()) << PicturePath(number);
        return picture;
    }

    std::string Transcript(int number) const {
        std::ifstream in(folder.file(Name(number, "txt")), std::ios::binary);
        EXPECT_TRUE(in.good()) << Name(number, "txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Looks for the picture only, and unlike Picture() does not fail the test when it is absent.
    bool Exists(int number) const { return std::ifstream(folder.file(Name(number, "png"))).good(); }

    static std::string Name(int number, const char *extension) {
        char name[48];
        // Padded to three digits: number 1 with "png" gives "receipt-001.png".
        std::snprintf(name, sizeof name, "receipt-%03d.%s", number, extension);
        return name;
    }

    // Members are destroyed in reverse order, so the renderer goes before the reports its callback
    // writes to and the folder it prints into.
    TempFolder folder;
    std::vector<std::string> reports;
    std::unique_ptr<vprinter::ReceiptRenderer> renderer;
};

inline bool Dark(const QImage &picture, int x, int y) {
    return qGray(picture.pixel(x, y)) < 128;
}

// The dark dots of a rectangle of a receipt picture, row after row, '#' and '.'.
inline std::string DotsOf(const QImage &picture, int x0, int y0, int w, int h) {
    std::string out;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            out += Dark(picture, x, y) ? '#' : '.';
        }
        out += '\n';
    }
    return out;
}

// What zbarimg reads in a picture with only the given symbologies switched on (names
// separated by commas; UPC-A needs "ean13,upca"); one line per symbol found, empty when
// none.
inline std::string ZbarRead(const std::string &picture, const std::string &symbologies) {
    // The order counts: everything is switched off first, then each name is switched on, so
    // "ean13,upca" adds -Sean13.enable and -Supca.enable.
    QStringList arguments = {"--quiet", "--raw", "-Sdisable"};
    for (const QString &name : QString::fromStdString(symbologies).split(u',')) {
        arguments << "-S" + name + ".enable";
    }
    arguments << QString::fromStdString(picture);
    QProcess zbar;
    zbar.start("zbarimg", arguments);
    EXPECT_TRUE(zbar.waitForFinished(60000)) << "zbarimg did not finish";
    std::string out = zbar.readAllStandardOutput().toStdString();
    // Drops only the newlines at the end, so one symbol compares equal to its plain text while
    // several stay on separate lines.
    while (!out.empty() && out.back() == '\n') {
        out.pop_back();
    }
    return out;
}
