// The parallel PNG writer on a photo-like picture: the sample scene drawn at
// 8192 × 8192 with fine per-pixel noise, held in memory and written to a sink
// that only counts. Beside it one core's zlib throughput at the same level on
// the picture's own filtered rows (as the writer deflates them), so that the
// writer's rate at N threads can be set against N × one core. Prints the
// medians, the output sizes and the ratio to N × one core.
#include "imageio/png_write.h"
#include "patterns/pattern_set.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int32_t kSide = 8192;
constexpr int kNoise = 6;  // each byte moved by up to ± this: photo grain

struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bgr;  // rows top to bottom
};

Picture MakePicture(int32_t width, int32_t height, int noise)
{
    RgbImage scene;
    DrawSampleScene(width, height, &scene);
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.bgr.resize(scene.rgb.size());
    std::mt19937 random(7);
    std::uniform_int_distribution<int> grain_of(-noise, noise);
    for (size_t i = 0; i < scene.rgb.size(); i += 3)
        for (int c = 0; c < 3; ++c) {
            int grain = grain_of(random);
            int value = scene.rgb[i + c] + grain;
            picture.bgr[i + 2 - c] = static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
        }
    return picture;
}

struct CountingSink {
    size_t bytes = 0;
    std::vector<uint8_t>* keep = nullptr;  // the file itself, when wanted
};

int Count(void* context, const uint8_t* data, size_t size)
{
    auto* sink = static_cast<CountingSink*>(context);
    sink->bytes += size;
    if (sink->keep) sink->keep->insert(sink->keep->end(), data, data + size);
    return 1;
}

int WritePng(const Picture& picture, const PngWriteOptions& options, CountingSink* sink, int* threads)
{
    PngWriter* writer = nullptr;
    if (!BeginPngWrite(picture.width, picture.height, options, Count, sink, &writer)) return 0;
    *threads = PngWriterThreads(writer);
    const size_t row_bytes = 3 * static_cast<size_t>(picture.width);
    int ok = 1;
    for (int32_t y = 0; ok && y < picture.height; ++y)
        ok = WritePngRow(writer, picture.bgr.data() + static_cast<size_t>(y) * row_bytes);
    ok = FinishPngWrite(writer) && ok;
    EndPngWrite(writer);
    return ok;
}

// The filtered rows the writer deflates: its IDAT data joined and inflated.
std::vector<uint8_t> FilteredRows(const Picture& picture)
{
    std::vector<uint8_t> file;
    CountingSink sink;
    sink.keep = &file;
    int threads = 0;
    PngWriteOptions options;
    options.level = 1;
    if (!WritePng(picture, options, &sink, &threads)) return {};
    std::vector<uint8_t> stream;
    for (size_t at = 8; at + 12 <= file.size();) {
        const size_t length = size_t{file[at]} << 24 | size_t{file[at + 1]} << 16 | size_t{file[at + 2]} << 8 |
                              file[at + 3];
        if (std::equal(file.begin() + at + 4, file.begin() + at + 8, "IDAT"))
            stream.insert(stream.end(), file.begin() + at + 8, file.begin() + at + 8 + length);
        at += 12 + length;
    }
    std::vector<uint8_t> rows(static_cast<size_t>(picture.height) * (1 + 3 * static_cast<size_t>(picture.width)));
    uLongf size = rows.size();
    if (uncompress(rows.data(), &size, stream.data(), stream.size()) != Z_OK || size != rows.size()) return {};
    return rows;
}

Picture photo;
std::vector<uint8_t> photo_filtered;

// One zlib stream at the writer's level over the filtered rows, on this thread.
void ZlibOneCore(benchmark::State& state)
{
    if (photo_filtered.empty()) photo_filtered = FilteredRows(photo);
    if (photo_filtered.empty()) state.SkipWithError("no filtered rows");
    std::vector<uint8_t> out(compressBound(photo_filtered.size()));
    uLongf size = 0;
    for (auto _ : state) {
        size = out.size();
        if (compress2(out.data(), &size, photo_filtered.data(), photo_filtered.size(), kPngDefaultLevel) != Z_OK)
            state.SkipWithError("zlib failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(photo.bgr.size()));
    state.counters["out_bytes"] = static_cast<double>(size);
}

// What the machine gives N threads at once: each deflates its own share of
// the filtered rows in streams of its own, with nothing to join or wait for.
// The writer's ceiling at N threads on this machine as it is loaded now.
void ZlibParallel(benchmark::State& state)
{
    if (photo_filtered.empty()) photo_filtered = FilteredRows(photo);
    if (photo_filtered.empty()) state.SkipWithError("no filtered rows");
    const size_t threads = static_cast<size_t>(state.range(0));
    const size_t share = (photo_filtered.size() + threads - 1) / threads;
    for (auto _ : state) {
        std::vector<std::thread> workers;
        for (size_t t = 0; t < threads; ++t)
            workers.emplace_back([t, share] {
                const size_t start = t * share;
                const size_t end = std::min(photo_filtered.size(), start + share);
                std::vector<uint8_t> out(compressBound(end - start));
                uLongf size = out.size();
                compress2(out.data(), &size, photo_filtered.data() + start, end - start, kPngDefaultLevel);
            });
        for (std::thread& worker : workers) worker.join();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(photo.bgr.size()));
    state.counters["threads"] = static_cast<double>(threads);
}

void Writer(benchmark::State& state, const Picture* picture)
{
    PngWriteOptions options;
    options.threads = static_cast<int>(state.range(0));
    CountingSink sink;
    int threads = 0;
    for (auto _ : state) {
        sink.bytes = 0;
        if (!WritePng(*picture, options, &sink, &threads)) state.SkipWithError("the writer failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(picture->bgr.size()));
    state.counters["out_bytes"] = static_cast<double>(sink.bytes);
    state.counters["threads"] = threads;
}

// The medians of every benchmark, for the table at the end.
struct Collector : benchmark::ConsoleReporter {
    struct Median {
        double bytes_per_second = 0;
        double out_bytes = 0;
        double threads = 0;
    };
    std::map<std::string, Median> medians;
    void ReportRuns(const std::vector<Run>& reported) override
    {
        ConsoleReporter::ReportRuns(reported);
        for (const Run& run : reported) {
            if (run.error_occurred || (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")) continue;
            const std::string& args = run.run_name.args;
            Median& to = medians[run.run_name.function_name + (args.empty() ? "" : "/" + args)];
            auto counter = [&](const char* name) {
                auto found = run.counters.find(name);
                return found == run.counters.end() ? 0.0 : found->second.value;
            };
            to.bytes_per_second = counter("bytes_per_second");
            to.out_bytes = counter("out_bytes");
            to.threads = counter("threads");
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    photo = MakePicture(kSide, kSide, kNoise);
    static Picture sample = MakePicture(800, 600, 0);  // the shipped sample's picture

    // hardware_concurrency may not know (0): one thread then.
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    std::vector<int> thread_counts;
    for (int n = 1; n < cores; n *= 2) thread_counts.push_back(n);
    thread_counts.push_back(cores);

    benchmark::RegisterBenchmark("zlib_one_core", ZlibOneCore)->Unit(benchmark::kMillisecond)->Iterations(1)
        ->Repetitions(3)->UseRealTime();
    for (int n : thread_counts) {
        benchmark::RegisterBenchmark("zlib_parallel", ZlibParallel)->Arg(n)->Unit(benchmark::kMillisecond)
            ->Iterations(1)->Repetitions(3)->UseRealTime();
        benchmark::RegisterBenchmark("png_writer", Writer, &photo)->Arg(n)->Unit(benchmark::kMillisecond)
            ->Iterations(1)->Repetitions(3)->UseRealTime();
    }
    benchmark::RegisterBenchmark("png_writer_sample", Writer, &sample)->Arg(0)->Unit(benchmark::kMillisecond)
        ->Iterations(1)->Repetitions(3)->UseRealTime();

    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    const auto one_core = collector.medians.find("zlib_one_core");
    const double one_core_rate = one_core == collector.medians.end() ? 0 : one_core->second.bytes_per_second;
    printf("\nPNG writing at zlib level %d, %d x %d photo-like picture (%d cores); medians.\n", kPngDefaultLevel,
           kSide, kSide, cores);
    if (one_core_rate > 0)
        printf("one core's zlib on the filtered rows: %.1f MB/s of pixels, %.0f bytes out\n", one_core_rate / 1e6,
               one_core->second.out_bytes);
    printf("MB/s of pixels; ratio: the rate over threads x one core's; zlib alone: the threads deflating\n"
           "shares of their own with nothing to join, what the machine gives that many threads now.\n");
    printf("%8s %10s %12s %8s %12s %8s\n", "threads", "writer", "bytes out", "ratio", "zlib alone", "ratio");
    for (int n : thread_counts) {
        const auto writer = collector.medians.find("png_writer/" + std::to_string(n));
        const auto alone = collector.medians.find("zlib_parallel/" + std::to_string(n));
        if (writer == collector.medians.end() || one_core_rate <= 0) continue;
        const Collector::Median& m = writer->second;
        const double threads = m.threads > 0 ? m.threads : n;
        printf("%8d %10.1f %12.0f %8.2f", n, m.bytes_per_second / 1e6, m.out_bytes,
               m.bytes_per_second / (threads * one_core_rate));
        if (alone != collector.medians.end())
            printf(" %12.1f %8.2f", alone->second.bytes_per_second / 1e6,
                   alone->second.bytes_per_second / (n * one_core_rate));
        printf("\n");
    }
    const auto found = collector.medians.find("png_writer_sample/0");
    if (found != collector.medians.end())
        printf("the shipped sample's picture (800 x 600): %.0f bytes\n", found->second.out_bytes);
    return 0;
}
