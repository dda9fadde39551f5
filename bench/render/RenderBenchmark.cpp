// Renders a long auto-send run of text onto the virtual printer's paper roll and shows
// that the page picture never holds more than its bound: 16000 rows of a 576-dot roll,
// 72 bytes a row, 1,152,000 bytes. A receipt that grows past 16000 rows is written out
// and continued on the next one. Each line fits the roll: 10,000 lines are 300,000 rows.
#include "tools/virtual-printer/render/ReceiptRenderer.h"

#include <QString>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

long PeakRssKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_TenThousandTextLines(benchmark::State &state) {
    constexpr int kLines = 10000;
    std::string pattern =
        (std::filesystem::temp_directory_path() / "korvex-bench-render-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("cannot create a temporary folder");
        return;
    }
    const std::string folder = pattern;
    size_t peak = 0;
    size_t bound = 0;
    size_t receipts = 0;
    const long rssBefore = PeakRssKib();
    for (auto _ : state) {
        vprinter::RendererOptions options;
        options.outDir = folder;
        options.report = [](const std::string &) {};
        std::string error;
        auto paper = vprinter::ReceiptRenderer::Create(options, error);
        if (!paper) {
            state.SkipWithError(error.c_str());
            break;
        }
        const vprinter::TextStyle style;
        for (int line = 0; line < kLines; ++line) {
            const QString text =
                QString("%1 Quvra Informática, sua melhor opção").arg(line, 5, 10, QChar(u'0'));
            paper->PrintText(text.toStdU16String(), style);
            paper->LineFeed();
        }
        paper->Cut();
        peak = std::max(peak, paper->PeakPageBytes());
        bound = paper->PageBytesBound();
        receipts = static_cast<size_t>(paper->WrittenReceiptCount());
    }
    std::filesystem::remove_all(folder);
    state.counters["page_bytes_peak"] = static_cast<double>(peak);
    state.counters["page_bytes_bound"] = static_cast<double>(bound);
    state.counters["receipts_per_run"] = static_cast<double>(receipts);
    state.counters["rss_peak_growth_kib"] = static_cast<double>(PeakRssKib() - rssBefore);
    state.SetLabel("baseline page_bytes_bound");
    if (peak > bound) {
        state.SkipWithError("the page picture grew past its bound");
    }
}

BENCHMARK(BM_TenThousandTextLines)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
