// The automatic-IP window's search on a segment with 250 printers: how many the list
// shows and how long it takes to fill. The computer and every virtual printer are in
// network namespaces made here (root and iproute2 needed) and gone at the end; the
// addresses exist only inside them.
#include "net/CDlgAutoIp.h"
#include "tests/net/support/PrinterNetwork.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>

namespace {

constexpr uint32_t kComputer = 0xC0000201;  // 192.0.2.1/24
constexpr int kPrinters = 250;              // 192.0.2.2 to 192.0.2.251
constexpr qint64 kPatienceMs = 20000;

// Every printer holds a few descriptors of its own.
void AllowManyFiles() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

void BM_SearchListsEveryPrinter(benchmark::State &state) {
    AllowManyFiles();
    QElapsedTimer setUp;
    setUp.start();
    PrinterNetwork network;
    if (!network.error().empty() || !network.AddBridge("korvexbr0", kComputer, 24)) {
        state.SkipWithError(network.error().c_str());
        return;
    }
    std::vector<PrinterNetwork::Printer> printers;
    printers.reserve(kPrinters);
    for (int i = 0; i < kPrinters; ++i) {
        printers.push_back({"korvexbr0", kComputer + 1 + static_cast<uint32_t>(i), 24,
                            PrinterNetwork::MacFor(static_cast<uint32_t>(i))});
    }
    if (!network.AddPrinters(printers)) {
        state.SkipWithError(network.error().c_str());
        return;
    }
    const double setUpMs = static_cast<double>(setUp.elapsed());

    int listed = 0;
    int fewest = kPrinters;
    for (auto _ : state) {
        CDlgAutoIp window;
        auto *list = window.findChild<QListWidget *>(QStringLiteral("1249"));
        QElapsedTimer filling;
        filling.start();
        window.findChild<QAbstractButton *>(QStringLiteral("1248"))->click();
        while (list->count() < kPrinters && filling.elapsed() < kPatienceMs) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        state.SetIterationTime(static_cast<double>(filling.nsecsElapsed()) / 1e9);
        listed = list->count();
        fewest = std::min(fewest, listed);
    }
    state.counters["printers"] = kPrinters;
    state.counters["listed_last"] = listed;
    state.counters["listed_fewest"] = fewest;
    state.counters["network_set_up_ms"] = setUpMs;
    if (fewest < kPrinters) {
        state.SkipWithError("the list did not fill within 20 s");
    }
}

BENCHMARK(BM_SearchListsEveryPrinter)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace
