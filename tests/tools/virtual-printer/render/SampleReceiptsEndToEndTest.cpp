// The receipts of the interpreter's sample streams and of a set of text blocks, drawn
// dot for dot as they were when the digests were recorded. A change in how the paper
// draws or writes its pictures that moves a single dot shows here.
//
// The digests hold for the fonts and the Qt they were made with (named in the file);
// with others the test is skipped. After a deliberate change of the drawing, or with new
// fonts, they are recorded again with
//   KORVEX_WRITE_RECEIPT_DIGESTS=1 ctest -R SampleReceipts
// and the file's difference is reviewed like code.
#include "tests/support/TempFolder.h"
#include "tools/virtual-printer/Interpreter.h"
#include "tools/virtual-printer/PrinterState.h"
#include "tools/virtual-printer/render/ReceiptRenderer.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::string_view_literals;

Bytes Of(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

struct Sample {
    std::string name;
    Bytes stream;
};

// Every character size, the styles and their edges: the right edge cuts the second
// strike of emphasis and enlarged characters, a long line wraps, a tab crosses stops.
std::vector<Sample> TextBlocks() {
    std::string sizes = "\x1b@";
    for (const int size : {0x00, 0x10, 0x01, 0x11, 0x22, 0x33, 0x12, 0x21, 0x47, 0x74, 0x77}) {
        sizes += "\x1d!";
        sizes += static_cast<char>(size);
        sizes += "Ab\x82\xa0\x87\n";
    }
    std::string codePages = "\x1b@";
    for (const int table : {0, 2, 3, 16, 19}) {
        codePages += "\x1bt";
        codePages += static_cast<char>(table);
        for (int c = 0x80; c <= 0xFF; ++c) {
            codePages += static_cast<char>(c);
        }
        codePages += "\n";
    }
    return {
        {"text-sizes", Of(sizes)},
        {"text-code-pages", Of(codePages)},
        {"text-styles", Of("\x1b@\x1b"
                           "E\x01"
                           "Emphasized \x1b-\x01under\x1b-\x00 plain\n"
                           "\x1bM\x01"
                           "Font B: Quvra Inform\xa0tica, sua melhor op\x87\x84o\n"
                           "\x1bM\x00\x1b!\x38"
                           "Both\x1b!\x00\n"
                           "\x1b"
                           "a\x01"
                           "centred\n\x1b"
                           "a\x02"
                           "right\n"
                           "\x1b"
                           "a\x02\x1b"
                           "E\x01"
                           "W\n"
                           "\x1d!\x77"
                           "M\n\x1d!\x00\x1b"
                           "E\x00\x1b"
                           "a\x00"
                           "a\tb\tc\td\te\tf\tg\n"
                           "0123456789012345678901234567890123456789012345678901234567890\n"sv)},
        {"text-chinese", Of("\x1b@\x1c&\xd6\xd0\xce\xc4 ABC \xb2\xe2\xca\xd4\n"
                            "\x1d!\x11\xd6\xd0\xce\xc4\x1d!\x00\n\x1c."sv)},
        {"text-bands", Of("\x1b@\x1b"
                          "3\x18"
                          "A\x1b*\x21\x04\x00"
                          "\xff\x81\x42\x24\x18\x3c\x7e\xff\x00\x18\x3c\x7e"
                          "B\n\x1b"
                          "a\x02"
                          "C\x1b*\x00\x03\x00\x81\x42\x24\n"sv)},
    };
}

std::vector<Sample> Samples() {
    std::vector<Sample> samples;
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(KORVEX_SAMPLE_CORPUS)) {
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto &file : files) {
        std::ifstream in(file, std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The first byte of a fuzzing seed says how to cut the rest; the paper never sees it.
        if (!bytes.empty()) {
            samples.push_back({file.filename().string(), Bytes(bytes.begin() + 1, bytes.end())});
        }
    }
    for (Sample &block : TextBlocks()) {
        samples.push_back(std::move(block));
    }
    return samples;
}

std::string Sha256(const QByteArray &bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

// The dots of a receipt picture, whatever format the file stores them in: one bit a
// dot, dark set, rows packed.
std::string DotsDigest(const QImage &picture) {
    QByteArray dots;
    for (int y = 0; y < picture.height(); ++y) {
        uint8_t byte = 0;
        for (int x = 0; x < picture.width(); ++x) {
            byte = static_cast<uint8_t>(byte << 1 | (qGray(picture.pixel(x, y)) < 128 ? 1 : 0));
            if (x % 8 == 7 || x + 1 == picture.width()) {
                dots.append(static_cast<char>(byte));
                byte = 0;
            }
        }
    }
    return Sha256(dots);
}

// What the drawing depends on besides the code: the Qt that draws and the font files.
std::vector<std::string> Environment() {
    std::vector<std::string> lines = {std::string("qt ") + qVersion()};
    std::vector<std::string> fonts = vprinter::DefaultCjkFontFiles();
    for (const std::string &file : vprinter::DefaultLatinFontFiles()) {
        fonts.push_back(file);
    }
    for (const std::string &file : fonts) {
        QFile font(QString::fromStdString(file));
        lines.push_back("font " + file + " " +
                        (font.open(QIODevice::ReadOnly) ? Sha256(font.readAll()) : "missing"));
    }
    return lines;
}

// One line a receipt: sample, receipt number, size, digest of its dots.
std::vector<std::string> Render(const Sample &sample) {
    TempFolder folder;
    vprinter::RendererOptions options;
    options.outDir = folder.path();
    options.report = [](const std::string &) {};
    std::string error;
    auto paper = vprinter::ReceiptRenderer::Create(options, error);
    EXPECT_NE(paper, nullptr) << error;
    if (!paper) {
        return {};
    }
    vprinter::PrinterState state;
    {
        vprinter::StreamInterpreter interpreter(state, paper.get(),
                                                [](const vprinter::LogEntry &) {});
        interpreter.Feed(sample.stream);
        interpreter.Flush();
    }
    paper.reset();
    std::vector<std::string> lines;
    for (int number = 1;; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "receipt-%03d.png", number);
        const QImage picture(QString::fromStdString(folder.file(name)));
        if (picture.isNull()) {
            break;
        }
        lines.push_back(sample.name + " " + std::to_string(number) + " " +
                        std::to_string(picture.width()) + "x" + std::to_string(picture.height()) +
                        " " + DotsDigest(picture));
    }
    return lines;
}

std::vector<std::string> ReadLines(const std::string &path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(SampleReceiptsTest, EveryDotIsWhereItWasWhenTheDigestsWereRecorded) {
    const std::vector<std::string> environment = Environment();
    std::vector<std::string> receipts;
    for (const Sample &sample : Samples()) {
        for (std::string &line : Render(sample)) {
            receipts.push_back(std::move(line));
        }
    }
    ASSERT_GE(receipts.size(), TextBlocks().size()) << "the samples print next to nothing";

    if (std::getenv("KORVEX_WRITE_RECEIPT_DIGESTS") != nullptr) {
        std::ofstream out(KORVEX_RECEIPT_DIGESTS, std::ios::trunc);
        for (const auto &lines : {environment, receipts}) {
            for (const std::string &line : lines) {
                out << line << '\n';
            }
        }
        ASSERT_TRUE(out.good()) << "cannot write " << KORVEX_RECEIPT_DIGESTS;
        GTEST_SKIP() << "digests recorded in " << KORVEX_RECEIPT_DIGESTS;
    }

    const std::vector<std::string> recorded = ReadLines(KORVEX_RECEIPT_DIGESTS);
    ASSERT_GT(recorded.size(), environment.size()) << "no digests in " << KORVEX_RECEIPT_DIGESTS;
    const std::vector<std::string> recordedEnvironment(
        recorded.begin(), recorded.begin() + static_cast<ptrdiff_t>(environment.size()));
    if (recordedEnvironment != environment) {
        std::ostringstream differences;
        for (size_t i = 0; i < environment.size(); ++i) {
            if (recordedEnvironment[i] != environment[i]) {
                differences << "\n  recorded: " << recordedEnvironment[i]
                            << "\n  here:     " << environment[i];
            }
        }
        GTEST_SKIP() << "the digests were recorded with other fonts or another Qt:"
                     << differences.str()
                     << "\nrecord them here with KORVEX_WRITE_RECEIPT_DIGESTS=1 to compare";
    }
    const std::vector<std::string> expected(
        recorded.begin() + static_cast<ptrdiff_t>(environment.size()), recorded.end());
    EXPECT_EQ(receipts, expected);
}

}  // namespace
