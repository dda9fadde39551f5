// Compresses drawn text receipts as the writer threads do: a title and 30 lines on the
// 576-dot roll, the same line each time (as the receipt streams used to time the virtual
// printer hold) or lines that all differ, and the longest page the paper holds before it
// continues on a new receipt: the first receipt again and again. bytes_per_second counts
// the picture's bytes before compression.
#include "tools/virtual-printer/render/OneBitPng.h"
#include "tools/virtual-printer/render/ReceiptRenderer.h"

#include <QImage>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Page {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<uint8_t> rows;
};

// Line after line of goods sold, no two alike.
std::u16string VariedLine(int line) {
    static const char16_t *const kGoods[] = {u"café moído",     u"pão de queijo", u"açúcar",
                                             u"leite integral", u"manteiga",      u"arroz",
                                             u"feijão preto",   u"óleo de soja",  u"farinha"};
    const QString text = QString("%1 %2 x%3  R$ %4,%5")
                             .arg(line + 1, 3, 10, QChar(u'0'))
                             .arg(QString::fromUtf16(kGoods[(line * 7) % 9]))
                             .arg(line % 5 + 1)
                             .arg(line * 37 % 90 + 1)
                             .arg(line * 53 % 100, 2, 10, QChar(u'0'));
    return text.toStdU16String();
}

// The dots of the first receipt drawn, read back from its file; empty when it was not drawn.
Page DrawTextReceipt(bool varied) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "korvex-bench-png-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    const std::string folder = pattern;
    {
        vprinter::RendererOptions options;
        options.outDir = folder;
        options.report = [](const std::string &) {};
        std::string error;
        auto paper = vprinter::ReceiptRenderer::Create(options, error);
        if (paper) {
            vprinter::TextStyle title;
            title.widthMultiplier = title.heightMultiplier = 2;
            title.align = vprinter::Align::Center;
            paper->PrintText(u"CUPOM", title);
            paper->LineFeed();
            for (int line = 0; line < 30; ++line) {
                paper->PrintText(varied ? VariedLine(line)
                                        : u"Quvra Informática, sua melhor opção  12345 R$ 10,00",
                                 {});
                paper->LineFeed();
            }
            paper->Cut();
        }
    }
    const QImage picture(QString::fromStdString(folder + "/receipt-001.png"));
    std::filesystem::remove_all(folder);
    Page page;
    if (picture.isNull()) {
        return page;
    }
    page.width = picture.width();
    page.height = picture.height();
    page.stride = (page.width + 7) / 8;
    page.rows.assign(static_cast<size_t>(page.stride) * page.height, 0);
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            if (qGray(picture.pixel(x, y)) < 128) {
                page.rows[static_cast<size_t>(y) * page.stride + x / 8] |=
                    static_cast<uint8_t>(0x80 >> (x % 8));
            }
        }
    }
    return page;
}

const Page &TextReceipt() {
    static const Page page = DrawTextReceipt(false);
    return page;
}

void Encode(benchmark::State &state, const Page &page) {
    if (page.rows.empty()) {
        state.SkipWithError("the receipt could not be drawn");
        return;
    }
    vprinter::OneBitPngEncoder encoder;
    size_t fileBytes = 0;
    for (auto _ : state) {
        const std::string &file =
            encoder.Encode(page.width, page.height, page.stride, page.rows.data());
        benchmark::DoNotOptimize(file.data());
        fileBytes = file.size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(page.rows.size()));
    state.counters["rows"] = page.height;
    state.counters["file_bytes"] = static_cast<double>(fileBytes);
}

void BM_EncodeTextReceipt(benchmark::State &state) {
    Encode(state, TextReceipt());
}

void BM_EncodeVariedTextReceipt(benchmark::State &state) {
    static const Page page = DrawTextReceipt(true);
    Encode(state, page);
}

void BM_EncodeLongestPage(benchmark::State &state) {
    const Page &receipt = TextReceipt();
    Page page = receipt;
    page.height = receipt.height == 0 ? 0 : vprinter::kDefaultMaxPageDots;
    page.rows.clear();
    while (page.rows.size() < static_cast<size_t>(page.stride) * page.height) {
        page.rows.insert(page.rows.end(), receipt.rows.begin(), receipt.rows.end());
    }
    page.rows.resize(static_cast<size_t>(page.stride) * page.height);
    Encode(state, page);
}

BENCHMARK(BM_EncodeTextReceipt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeVariedTextReceipt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeLongestPage)->Unit(benchmark::kMicrosecond);

}  // namespace
