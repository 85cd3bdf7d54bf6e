// The filter run over an in-memory image, beside the copy floor: the same host
// callbacks driven by a loop that does nothing else. Prints the medians, the
// spread of the ratio of each run to its floor, the rate and the plug-in's
// own memory.
#include "bench/loaded_filter.h"
#include "platform/posix/posix_testing.h"
#include "plugin/filter.h"
#include "plugin/module.h"
#include "tests/kit/bmp_builder.h"
#include "tests/kit/memory_image.h"
#include "tests/kit/settings_record.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The linked core's FilterProc, or that of the library ZQ_MESH_LIBRARY names,
// whose blocks are not counted (peak memory is then not shown).
FilterProcProc run_filter = FilterProc;

// The host's image, rows 64-byte aligned as a host's large allocations are.
kit::MemoryImage image;

// The floor's row buffer lies where the plug-in places its own: 1024 bytes
// into a page, so that both see the host's rows at the same distance.
uint8_t* PlacedLikeThePlugin(std::vector<uint8_t>& storage)
{
    return PlaceRowInPage(storage.data());
}

int CopyIn(int32_t row, int32_t, int32_t, uint8_t* buffer, int32_t)
{
    kit::CopyRowToBuffer(image, row, buffer);
    return 0;
}

int CopyOut(int32_t row, int32_t, int32_t, uint8_t* buffer, int32_t)
{
    kit::CopyBufferToRow(image, row, buffer);
    return 0;
}

void UseImage(int32_t width, int32_t height)
{
    if (image.width == width && image.height == height) return;
    kit::FillImage(image, width, height, 64);
}

std::string bench_dir;

void WriteBenchFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* out = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), out);
    fclose(out);
}

// A 24-bit pattern file whose pixels are ink (yellow) with the given share,
// drawn bottom row first; the rest is white.
void WritePattern(const std::string& name, int32_t width, int32_t height, double ink_share)
{
    kit::BmpPicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    std::mt19937 random(static_cast<unsigned>(width * 31 + height));
    std::bernoulli_distribution ink(ink_share);
    for (int32_t y = height - 1; y >= 0; --y)
        for (int32_t x = 0; x < width; ++x)
            picture.pixels[static_cast<size_t>(y) * width + x] = ink(random) ? 0xFFFF00u : 0xFFFFFFu;
    WriteBenchFile(bench_dir + "zq_mesh/" + name, kit::BmpBytes(picture));
}

void WriteSettings(const std::string& pattern)
{
    WriteBenchFile(bench_dir + kSettingsFileName, kit::BytesOf(kit::SettingsRecord(200, 30, 90, pattern)));
}

// The host's loop without a filter: the same callbacks over a buffer placed
// as the plug-in places its own.
void RunFloor(int32_t width, int32_t height)
{
    static std::vector<uint8_t> storage;
    storage.resize(3 * static_cast<size_t>(width) + kRowPage);
    uint8_t* buffer = PlacedLikeThePlugin(storage);
    RowProc read_cell = CopyIn, write_cell = CopyOut;
    for (int32_t i = 0; i < height; ++i) {
        (*read_cell)(i, 0, width - 1, buffer, -1);
        (*write_cell)(i, 0, width - 1, buffer, -1);
    }
    benchmark::ClobberMemory();
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Each repetition runs the floor and then the filter over the same image, so
// that both see the machine in the same state; the time reported is the
// filter's, the floor's and the ratio go along as counters.
void FilterBesideFloor(benchmark::State& state, int32_t width, int32_t height, std::string pattern)
{
    UseImage(width, height);
    WriteSettings(pattern);
    RowProc read_cell = CopyIn, write_cell = CopyOut;
    FilterImageInfo info = {width, height};
    // One untimed pair when the case changes: the first pass over an image
    // also pays for whatever the system still has to do for its pages.
    static std::string last_case;
    std::string this_case = std::to_string(width) + "x" + std::to_string(height) + pattern;
    if (this_case != last_case) {
        RunFloor(width, height);
        run_filter(nullptr, &info, &write_cell, &read_cell, bench_dir.c_str());
        last_case = this_case;
    }
    size_t peak = 0;
    double floor = 0, filter = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        RunFloor(width, height);
        floor = Seconds(start);
        PosixResetBlockBytesPeak();
        size_t held = PosixBlockBytesHeld();
        start = std::chrono::steady_clock::now();
        if (!run_filter(nullptr, &info, &write_cell, &read_cell, bench_dir.c_str()))
            state.SkipWithError("filter did not run");
        benchmark::ClobberMemory();
        filter = Seconds(start);
        state.SetIterationTime(filter);
        peak = std::max(peak, PosixBlockBytesPeak() - held);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(width) * height);
    state.counters["floor_ms"] = floor * 1e3;
    state.counters["ratio"] = filter / floor;
    state.counters["peak_MiB"] = static_cast<double>(peak) / (1 << 20);
}

// A run over one row: what the filter costs before its first row (loading,
// conversion, preparation).
void Setup(benchmark::State& state, int32_t width, std::string pattern)
{
    UseImage(width, 1);
    WriteSettings(pattern);
    RowProc read_cell = CopyIn, write_cell = CopyOut;
    FilterImageInfo info = {width, 1};
    for (auto _ : state)
        if (!run_filter(nullptr, &info, &write_cell, &read_cell, bench_dir.c_str()))
            state.SkipWithError("filter did not run");
}

// Collects the repetitions of every benchmark for the table at the end.
struct Collector : benchmark::ConsoleReporter {
    struct Runs {
        std::vector<double> filter_ms, floor_ms, ratio;
        double peak_mib = 0;
    };
    std::map<std::string, Runs> runs;
    void ReportRuns(const std::vector<Run>& reported) override
    {
        std::vector<Run> medians;
        for (const Run& run : reported)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") medians.push_back(run);
        if (!medians.empty()) ConsoleReporter::ReportRuns(medians);
        for (const Run& run : reported) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            Runs& to = runs[run.run_name.function_name];
            to.filter_ms.push_back(run.GetAdjustedRealTime());
            auto counter = [&](const char* name) {
                auto found = run.counters.find(name);
                return found == run.counters.end() ? 0.0 : found->second.value;
            };
            if (run.counters.count("ratio")) {
                to.floor_ms.push_back(counter("floor_ms"));
                to.ratio.push_back(counter("ratio"));
                to.peak_mib = counter("peak_MiB");
            }
        }
    }
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Least(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }
double Most(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

}  // namespace

int main(int argc, char** argv)
{
    bench_dir = "/tmp/zq_mesh_bench_" + std::to_string(getpid()) + "/";
    mkdir(bench_dir.c_str(), 0755);
    mkdir((bench_dir + "zq_mesh").c_str(), 0755);
    strncpy(module_dir, bench_dir.c_str(), sizeof module_dir - 1);
    const char* library = getenv("ZQ_MESH_LIBRARY");
    if (library) {
        run_filter = LoadFilterFromLibrary(library, bench_dir);
        if (!run_filter) {
            std::filesystem::remove_all(bench_dir);
            return 1;
        }
        printf("FilterProc of %s\n", library);
    }

    struct PatternCase {
        const char* name;
        int32_t width, height;
        double ink;
    } patterns[] = {
        {"1x1", 1, 1, 1.0}, {"8x8", 8, 8, 0.5}, {"64x64", 64, 64, 0.5},
        {"1000x1000", 1000, 1000, 0.5}, {"4096x3", 4096, 3, 0.5},
    };
    for (const PatternCase& p : patterns) WritePattern(std::string(p.name) + ".bmp", p.width, p.height, p.ink);

    std::vector<std::string> order;
    auto add = [&](const std::string& name, int repetitions, auto&& function) {
        benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name.c_str(), function)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(repetitions);
        if (name.rfind("setup/", 0) == 0) b->UseRealTime();
        else b->UseManualTime();
        order.push_back(name);
    };

    const int32_t side = 8192;
    for (const PatternCase& p : patterns) {
        std::string file = std::string(p.name) + ".bmp";
        add(std::string("filter/8192x8192/") + p.name, 21,
            [=](benchmark::State& s) { FilterBesideFloor(s, side, side, file); });
    }
    for (const PatternCase& p : patterns) {
        std::string file = std::string(p.name) + ".bmp";
        add(std::string("setup/8192x1/") + p.name, 15, [=](benchmark::State& s) { Setup(s, side, file); });
    }
    // The same number of pixels in rows of different widths.
    for (int32_t width : {256, 1024, 4096, 16384, 32768}) {
        int32_t height = static_cast<int32_t>(int64_t(side) * side / width);
        for (const PatternCase& p : patterns) {
            std::string file = std::string(p.name) + ".bmp";
            add("filter/" + std::to_string(width) + "x" + std::to_string(height) + "/" + p.name, 7,
                [=](benchmark::State& s) { FilterBesideFloor(s, width, height, file); });
        }
    }

    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    printf("\nFilter run beside the copy floor (the same callbacks without a filter), medians of the\n"
           "repetitions; the ratio is taken per repetition, its spread is the least and the most.\n");
    printf("%-28s %9s %9s %7s %15s %7s %8s\n", "run", "filter ms", "floor ms", "ratio", "ratio spread",
           "Mpx/s", "peak MiB");
    for (const std::string& name : order) {
        if (!collector.runs.count(name)) continue;
        const Collector::Runs& r = collector.runs[name];
        if (r.ratio.empty()) {
            printf("%-28s %9.3f\n", name.c_str(), Median(r.filter_ms));
            continue;
        }
        int64_t pixels = int64_t(side) * side;
        char peak[32] = "-";
        if (!library) snprintf(peak, sizeof peak, "%.2f", r.peak_mib);
        printf("%-28s %9.1f %9.1f %7.3f %7.3f..%-6.3f %7.0f %8s\n", name.c_str(), Median(r.filter_ms),
               Median(r.floor_ms), Median(r.ratio), Least(r.ratio), Most(r.ratio),
               static_cast<double>(pixels) / Median(r.filter_ms) / 1e3, peak);
    }
    std::error_code error;
    std::filesystem::remove_all(bench_dir, error);
    return error ? 1 : 0;
}
