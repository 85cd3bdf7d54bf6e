// The filter run over an in-memory image, beside the copy floor: the same host
// callbacks driven by a loop that does nothing else. Prints the medians, the
// spread and the ratio of each run to its floor.
#include "platform/posix/posix_testing.h"
#include "plugin/filter.h"
#include "plugin/module.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The host's image, rows 64-byte aligned as a host's large allocations are.
struct Image {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> storage;
    uint8_t* pixels = nullptr;
};
Image image;

uint8_t* Aligned64(std::vector<uint8_t>& storage)
{
    uintptr_t start = reinterpret_cast<uintptr_t>(storage.data());
    return storage.data() + (64 - start % 64) % 64;
}

// The floor's row buffer lies where the plug-in places its own: 1024 bytes
// into a page, so that both see the host's rows at the same distance.
uint8_t* PlacedLikeThePlugin(std::vector<uint8_t>& storage)
{
    uintptr_t start = reinterpret_cast<uintptr_t>(storage.data());
    return storage.data() + (4096 + 1024 - start % 4096) % 4096;
}

int CopyIn(int32_t row, int32_t, int32_t, uint8_t* buffer, int32_t)
{
    memcpy(buffer, &image.pixels[3 * static_cast<size_t>(image.width) * row], 3 * static_cast<size_t>(image.width));
    return 0;
}

int CopyOut(int32_t row, int32_t, int32_t, uint8_t* buffer, int32_t)
{
    memcpy(&image.pixels[3 * static_cast<size_t>(image.width) * row], buffer, 3 * static_cast<size_t>(image.width));
    return 0;
}

void UseImage(int32_t width, int32_t height)
{
    if (image.width == width && image.height == height) return;
    image.width = width;
    image.height = height;
    size_t bytes = 3 * static_cast<size_t>(width) * height;
    image.storage.assign(bytes + 64, 0);
    image.pixels = Aligned64(image.storage);
    std::mt19937 random(5);
    for (size_t i = 0; i < bytes; i += 4096) image.pixels[i] = static_cast<uint8_t>(random());
}

std::string bench_dir;

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A 24-bit pattern file whose pixels are ink with the given share.
void WritePattern(const std::string& name, int32_t width, int32_t height, double ink_share)
{
    size_t stride = ((24 * static_cast<size_t>(width) + 31) / 32) * 4;
    std::vector<uint8_t> file(54 + stride * height, 0);
    file[0] = 'B';
    file[1] = 'M';
    Put32(file, 14, 40);
    Put32(file, 18, static_cast<uint32_t>(width));
    Put32(file, 22, static_cast<uint32_t>(height));
    file[26] = 1;
    file[28] = 24;
    std::mt19937 random(static_cast<unsigned>(width * 31 + height));
    std::bernoulli_distribution ink(ink_share);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* pixel = &file[54 + stride * y + 3 * x];
            pixel[0] = ink(random) ? 0 : 255;
            pixel[1] = pixel[2] = 255;
        }
    FILE* out = fopen((bench_dir + "zq_mesh/" + name).c_str(), "wb");
    fwrite(file.data(), 1, file.size(), out);
    fclose(out);
}

void WriteSettings(const std::string& pattern)
{
    std::vector<uint8_t> record(272, 0);
    record[0] = 200;
    record[4] = 30;
    record[8] = 90;
    memcpy(&record[16], pattern.c_str(), pattern.size());
    FILE* out = fopen((bench_dir + "zq_mesh.dat").c_str(), "wb");
    fwrite(record.data(), 1, record.size(), out);
    fclose(out);
}

void Floor(benchmark::State& state, int32_t width, int32_t height)
{
    UseImage(width, height);
    std::vector<uint8_t> storage(3 * static_cast<size_t>(width) + 4096);
    uint8_t* buffer = PlacedLikeThePlugin(storage);
    RowProc read_cell = CopyIn, write_cell = CopyOut;
    for (auto _ : state) {
        for (int32_t i = 0; i < height; ++i) {
            (*read_cell)(i, 0, width - 1, buffer, -1);
            (*write_cell)(i, 0, width - 1, buffer, -1);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(width) * height);
}

void Filter(benchmark::State& state, int32_t width, int32_t height, std::string pattern)
{
    UseImage(width, height);
    WriteSettings(pattern);
    RowProc read_cell = CopyIn, write_cell = CopyOut;
    FilterImageInfo info = {width, height};
    size_t peak = 0;
    for (auto _ : state) {
        PosixResetBlockBytesPeak();
        if (!FilterProc(nullptr, &info, &write_cell, &read_cell, bench_dir.c_str()))
            state.SkipWithError("filter did not run");
        peak = std::max(peak, PosixBlockBytesPeak());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(width) * height);
    state.counters["peak_MiB"] = static_cast<double>(peak) / (1 << 20);
}

// Collects the repetitions of every benchmark for the table at the end.
struct Collector : benchmark::ConsoleReporter {
    std::map<std::string, std::vector<double>> seconds;
    std::map<std::string, double> peak_mib;
    std::vector<std::string> order;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        std::vector<Run> aggregates;
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate) aggregates.push_back(run);
        if (!aggregates.empty()) ConsoleReporter::ReportRuns(aggregates);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            std::string name = run.run_name.function_name;
            if (!seconds.count(name)) order.push_back(name);
            seconds[name].push_back(run.GetAdjustedRealTime() / 1e3);
            auto peak = run.counters.find("peak_MiB");
            if (peak != run.counters.end()) peak_mib[name] = peak->second;
        }
    }
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Pair {
    std::string filter, floor;
    int64_t pixels;
};

}  // namespace

int main(int argc, char** argv)
{
    bench_dir = "/tmp/zq_mesh_bench_" + std::to_string(getpid()) + "/";
    mkdir(bench_dir.c_str(), 0755);
    mkdir((bench_dir + "zq_mesh").c_str(), 0755);
    strncpy(module_dir, bench_dir.c_str(), sizeof module_dir - 1);

    struct PatternCase {
        const char* name;
        int32_t width, height;
        double ink;
    } patterns[] = {
        {"1x1", 1, 1, 1.0}, {"8x8", 8, 8, 0.5}, {"64x64", 64, 64, 0.5},
        {"1000x1000", 1000, 1000, 0.5}, {"4096x3", 4096, 3, 0.5},
    };
    for (const PatternCase& p : patterns) WritePattern(std::string(p.name) + ".bmp", p.width, p.height, p.ink);

    std::vector<Pair> pairs;
    const int repetitions = 7;
    auto add = [&](const std::string& name, auto&& function) {
        benchmark::RegisterBenchmark(name.c_str(), function)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(repetitions)
            ->UseRealTime();
    };

    const int32_t side = 8192;
    add("floor/8192x8192", [=](benchmark::State& s) { Floor(s, side, side); });
    for (const PatternCase& p : patterns) {
        std::string name = std::string("filter/8192x8192/") + p.name;
        std::string file = std::string(p.name) + ".bmp";
        add(name, [=](benchmark::State& s) { Filter(s, side, side, file); });
        pairs.push_back({name, "floor/8192x8192", int64_t(side) * side});
    }
    // What a run costs before its first row: loading, conversion, preparation.
    for (const PatternCase& p : patterns) {
        std::string file = std::string(p.name) + ".bmp";
        add(std::string("setup/8192x1/") + p.name, [=](benchmark::State& s) { Filter(s, side, 1, file); });
    }
    // The same number of pixels in rows of different widths.
    for (int32_t width : {256, 1024, 4096, 16384, 32768}) {
        int32_t height = static_cast<int32_t>(int64_t(side) * side / width);
        std::string size = std::to_string(width) + "x" + std::to_string(height);
        add("floor/" + size, [=](benchmark::State& s) { Floor(s, width, height); });
        for (const char* pattern : {"8x8", "1000x1000"}) {
            std::string name = "filter/" + size + "/" + pattern;
            std::string file = std::string(pattern) + ".bmp";
            add(name, [=](benchmark::State& s) { Filter(s, width, height, file); });
            pairs.push_back({name, "floor/" + size, int64_t(side) * side});
        }
    }

    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    printf("\n%-34s %10s %10s %10s %8s %9s %9s\n", "run", "median ms", "min ms", "max ms", "ratio", "Mpx/s", "peak MiB");
    for (const Pair& pair : pairs) {
        if (!collector.seconds.count(pair.filter) || !collector.seconds.count(pair.floor)) continue;
        const std::vector<double>& runs = collector.seconds[pair.filter];
        double median = Median(runs);
        double floor = Median(collector.seconds[pair.floor]);
        printf("%-34s %10.1f %10.1f %10.1f %8.3f %9.0f %9.2f\n", pair.filter.c_str(), median * 1e3,
               *std::min_element(runs.begin(), runs.end()) * 1e3,
               *std::max_element(runs.begin(), runs.end()) * 1e3, median / floor,
               static_cast<double>(pair.pixels) / median / 1e6, collector.peak_mib[pair.filter]);
    }
    for (const auto& [name, runs] : collector.seconds)
        if (name.rfind("floor/", 0) == 0)
            printf("%-34s %10.1f %10.1f %10.1f %8s %9.0f\n", name.c_str(), Median(runs) * 1e3,
                   *std::min_element(runs.begin(), runs.end()) * 1e3,
                   *std::max_element(runs.begin(), runs.end()) * 1e3, "1", 8192.0 * 8192 / Median(runs) / 1e6);
    std::string cleanup = "rm -rf '" + bench_dir + "'";
    return system(cleanup.c_str()) == 0 ? 0 : 1;
}
