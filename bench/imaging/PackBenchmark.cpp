#include "imaging/core/OneBitImage.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The widest receipt (576 dots) and a long picture; a mix of dark and blank pixels so
// that neither branch of the dark rule is free.
const DecodedPicture &ReceiptPicture() {
    static const DecodedPicture picture = [] {
        DecodedPicture p(576, 4096);
        for (uint32_t y = 0; y < p.height; ++y) {
            for (uint32_t x = 0; x < p.width; ++x) {
                const uint8_t level = uint8_t((x * 7 + y * 13) & 0xFF);
                p.Set(x, y, Rgb{level, uint8_t(255 - level), uint8_t(level ^ 0x5A)});
            }
        }
        return p;
    }();
    return picture;
}

// Each packing against its baseline, MemcpyOfThePixels: copying the same decoded pixels
// once, the least any conversion of them must cost. Without a kernel in its name, the one
// the program takes on this processor.
using Packing = OneBitImage (*)(const DecodedPicture &, PackingKernel);

void BM_Pack(benchmark::State &state, Packing pack, PackingKernel kernel) {
    if (!PackingKernelRuns(kernel)) {
        state.SkipWithError("this processor does not run the kernel");
        return;
    }
    const DecodedPicture &picture = ReceiptPicture();
    for (auto _ : state) {
        OneBitImage image = pack(picture, kernel);
        benchmark::DoNotOptimize(image.data.data());
        benchmark::ClobberMemory();
    }
    const double pixels = double(picture.width) * picture.height;
    state.counters["pixels/s"] =
        benchmark::Counter(pixels * double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel("baseline MemcpyOfThePixels");
}

void BM_MemcpyOfThePixels(benchmark::State &state) {
    const DecodedPicture &picture = ReceiptPicture();
    const size_t bytes = picture.pixels.size() * sizeof(Rgb);
    std::vector<uint8_t> copy(bytes);
    for (auto _ : state) {
        std::memcpy(copy.data(), picture.pixels.data(), bytes);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    const double pixels = double(picture.width) * picture.height;
    state.counters["pixels/s"] =
        benchmark::Counter(pixels * double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel("the baseline");
}

// Each packing with the kernel the program takes here, and with the baseline kernel.
const bool kPackingsRegistered = [] {
    const std::pair<const char *, Packing> packings[] = {{"PackRowRaster", PackRowRaster},
                                                         {"PackColumnBands", PackColumnBands}};
    for (const auto &[name, pack] : packings) {
        for (const auto &[suffix, kernel] :
             {std::pair{"", FastestPackingKernel()},
              std::pair{"BaselineKernel", PackingKernel::Baseline}}) {
            const std::string shown = std::string(name) + suffix + "/576x4096";
            benchmark::RegisterBenchmark(shown.c_str(), BM_Pack, pack, kernel)
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

BENCHMARK(BM_MemcpyOfThePixels)->Name("MemcpyOfThePixels/576x4096")->Unit(benchmark::kMillisecond);

}  // namespace
