// The native interface for hosts of libzq_mesh.so (zq_mesh_run, the loaded
// pattern, the names), opened with dlopen and looked up with dlsym as a host
// that loads it by hand would. The expected images come from the plain
// per-pixel rule over the pattern generator's drawings or the hostile table's
// ink maps, never from the library.
#include "fuzz/hostile_patterns.h"
#include "include/zq_mesh.h"
#include "patterns/pattern_set.h"
#include "tests/kit/bmp_builder.h"
#include "tests/kit/hostile_entries_posix.h"
#include "tests/kit/ink_rule.h"
#include "tests/kit/memory_image.h"
#include "tests/native/library/library_scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using kit::Bytes;
using library_scratch::CopyLibraryInto;
using library_scratch::kBuiltLibrary;
using library_scratch::WriteFile;

struct HostInterface {
    void* handle = nullptr;
    decltype(&zq_mesh_run) run = nullptr;
    decltype(&zq_mesh_status_text) status_text = nullptr;
    decltype(&zq_mesh_pattern_load) pattern_load = nullptr;
    decltype(&zq_mesh_pattern_size) pattern_size = nullptr;
    decltype(&zq_mesh_pattern_ink_row) pattern_ink_row = nullptr;
    decltype(&zq_mesh_pattern_free) pattern_free = nullptr;
    decltype(&zq_mesh_pattern_names) pattern_names = nullptr;
};

template <typename Function>
void LookUp(void* handle, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(handle, name));
    EXPECT_NE(nullptr, reinterpret_cast<void*>(function)) << name;
}

// Every call looked up; a test stops at its first ASSERT when one is missing.
HostInterface Open(const std::string& path)
{
    HostInterface api;
    api.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(nullptr, api.handle) << path << ": " << dlerror();
    if (!api.handle) return api;
    LookUp(api.handle, "zq_mesh_run", api.run);
    LookUp(api.handle, "zq_mesh_status_text", api.status_text);
    LookUp(api.handle, "zq_mesh_pattern_load", api.pattern_load);
    LookUp(api.handle, "zq_mesh_pattern_size", api.pattern_size);
    LookUp(api.handle, "zq_mesh_pattern_ink_row", api.pattern_ink_row);
    LookUp(api.handle, "zq_mesh_pattern_free", api.pattern_free);
    LookUp(api.handle, "zq_mesh_pattern_names", api.pattern_names);
    return api;
}

bool Complete(const HostInterface& api)
{
    return api.run && api.status_text && api.pattern_load && api.pattern_size && api.pattern_ink_row &&
           api.pattern_free && api.pattern_names;
}

void Close(HostInterface& api)
{
    if (api.handle) {
        EXPECT_EQ(0, dlclose(api.handle));
    }
    api = HostInterface();
}

std::string ScratchFolder(const std::string& name) { return library_scratch::ScratchFolder("host-interface", name); }

// One black pixel: all ink.
Bytes InkPixelFile()
{
    kit::BmpPicture picture;
    picture.pixels = {0u};
    return kit::BmpBytes(picture);
}

kit::InkMap InkOfShipped(const ShippedPattern& shipped)
{
    PatternImage pattern;
    shipped.draw(pattern);
    return kit::InkMapOf(pattern.width, pattern.height, [&](int32_t x, int32_t y) {
        uint32_t value = pattern.pixels[static_cast<size_t>(y) * pattern.width + x];
        uint32_t colour = pattern.bits == 24 ? value : pattern.palette[value];
        return (colour & 0xFF) == 0;
    });
}

// The host's side of one run: the image, what was called, and the rows at
// which a callback answers 0.
struct Host {
    kit::MemoryImage image;
    std::vector<int32_t> percents;
    int32_t stop_reading_at = -1;
    int32_t stop_writing_at = -1;
    bool wrong_width = false;
};

int ReadRow(void* context, int32_t row, uint8_t* pixels, int32_t width)
{
    auto* host = static_cast<Host*>(context);
    host->image.calls.push_back({'r', row, 0, width - 1, 0, pixels});
    if (width != host->image.width) host->wrong_width = true;
    if (row == host->stop_reading_at) return 0;
    return kit::CopyRowToBuffer(host->image, row, pixels);
}

int WriteRow(void* context, int32_t row, const uint8_t* pixels, int32_t width)
{
    auto* host = static_cast<Host*>(context);
    host->image.calls.push_back({'w', row, 0, width - 1, 0, pixels});
    if (width != host->image.width) host->wrong_width = true;
    kit::CopyBufferToRow(host->image, row, pixels);
    return row != host->stop_writing_at;
}

void Progress(void* context, int32_t percent) { static_cast<Host*>(context)->percents.push_back(percent); }

Host HostOf(int32_t width, int32_t height)
{
    Host host;
    kit::FillImage(host.image, width, height);
    return host;
}

// The fill red 200, green 100, blue 50.
ZqMeshJob JobFor(Host& host, const char* pattern)
{
    ZqMeshJob job = {};
    job.width = host.image.width;
    job.height = host.image.height;
    job.pattern = pattern;
    job.red = 200;
    job.green = 100;
    job.blue = 50;
    job.read_row = ReadRow;
    job.write_row = WriteRow;
    job.progress = Progress;
    job.context = &host;
    return job;
}
const uint8_t kFillBgr[3] = {50, 100, 200};

}  // namespace

// Every shipped pattern by its name, and once by its path, over an image whose
// sizes are no multiple of the pattern's: the plain rule, every row in turn,
// the host's own context in every call, progress as the exports send it.
TEST(HostInterface, EveryShippedPatternByNameAndByPath)
{
    HostInterface api = Open(kBuiltLibrary);
    ASSERT_TRUE(Complete(api));
    const std::string folder = fs::path(kBuiltLibrary).parent_path().string() + "/zq_mesh/";
    for (int i = 0; i < kShippedPatternCount; ++i) {
        const ShippedPattern& shipped = kShippedPatterns[i];
        const kit::InkMap ink = InkOfShipped(shipped);
        for (const std::string& pattern : {std::string(shipped.file_name), folder + shipped.file_name}) {
            Host host = HostOf(ink.width * 2 + 3, 13);
            const Bytes expected =
                kit::InkRuleResult(host.image.pixels, host.image.width, host.image.height, ink, kFillBgr);
            ZqMeshJob job = JobFor(host, pattern.c_str());
            const char* reason = nullptr;
            EXPECT_EQ(ZQ_MESH_DONE, api.run(&job, &reason)) << pattern << ": " << (reason ? reason : "");
            EXPECT_EQ(kit::EveryRowInTurn(13), kit::CallOrderOf(host.image)) << pattern;
            EXPECT_TRUE(expected == host.image.pixels) << pattern;
            EXPECT_FALSE(host.wrong_width) << pattern;
            EXPECT_EQ((std::vector<int32_t>{0, 38, 76, 100}), host.percents) << pattern;
        }
    }
    Close(api);
}

// A run that does not start says why and calls nothing; one that is stopped
// by a callback hands back the rows before it and reads nothing after it.
TEST(HostInterface, RefusedAndCancelledRuns)
{
    const std::string scratch = ScratchFolder("install");
    HostInterface api = Open(CopyLibraryInto(scratch));
    ASSERT_TRUE(Complete(api));
    WriteFile(scratch + "zq_mesh/ink.bmp", InkPixelFile());
    WriteFile(scratch + "zq_mesh/truncated.bmp", kit::Cut(InkPixelFile(), 20));
    fs::create_directories(scratch + "zq_mesh/folder.bmp");
    const std::string long_name(300, 'n');

    struct Refusal {
        const char* what;
        std::string pattern;
        int32_t width, height;
        ZqMeshStatus status;
        const char* reason;  // null: the status text
    };
    const Refusal refusals[] = {
        /* 1 */ {"a name the folder does not hold", "absent.bmp", 4, 3, ZQ_MESH_NO_PATTERN, "there is no file by that name"},
        /* 2 */ {"a path to nothing", scratch + "nowhere/x.bmp", 4, 3, ZQ_MESH_NO_PATTERN, "there is no file by that name"},
        /* 3 */ {"a name too long for the path", long_name, 4, 3, ZQ_MESH_NO_PATTERN,
                 "the pattern's path is longer than 255 characters"},
        /* 4 */ {"a file cut short", "truncated.bmp", 4, 3, ZQ_MESH_UNREADABLE_PATTERN, nullptr},
        /* 5 */ {"a folder", "folder.bmp", 4, 3, ZQ_MESH_UNREADABLE_PATTERN, nullptr},
        /* 6 */ {"no pattern named", "", 4, 3, ZQ_MESH_INVALID_ARGUMENT, "no pattern is named"},
        /* 7 */ {"a negative width", "ink.bmp", -1, 3, ZQ_MESH_INVALID_ARGUMENT, nullptr},
        /* 8 */ {"a negative height", "ink.bmp", 4, -1, ZQ_MESH_INVALID_ARGUMENT, nullptr},
        /* 9 */ {"a row of more than 2^31 bytes", "ink.bmp", INT32_MAX / 2, 3, ZQ_MESH_IMAGE_TOO_LARGE, nullptr},
    };
    for (const Refusal& refusal : refusals) {
        Host host = HostOf(4, 3);
        const Bytes original = host.image.pixels;
        ZqMeshJob job = JobFor(host, refusal.pattern.c_str());
        job.width = refusal.width;
        job.height = refusal.height;
        const char* reason = nullptr;
        EXPECT_EQ(refusal.status, api.run(&job, &reason)) << refusal.what;
        ASSERT_NE(nullptr, reason) << refusal.what;
        if (refusal.reason)
            EXPECT_STREQ(refusal.reason, reason) << refusal.what;
        else if (refusal.status == ZQ_MESH_UNREADABLE_PATTERN)
            EXPECT_STRNE(api.status_text(refusal.status), reason) << refusal.what << " tells what is wrong";
        else
            EXPECT_STREQ(api.status_text(refusal.status), reason) << refusal.what;
        EXPECT_TRUE(host.image.calls.empty()) << refusal.what;
        EXPECT_TRUE(host.percents.empty()) << refusal.what;
        EXPECT_TRUE(host.image.pixels == original) << refusal.what;
    }

    // A null job, and a job without a callback, are refused alike.
    EXPECT_EQ(ZQ_MESH_INVALID_ARGUMENT, api.run(nullptr, nullptr));
    Host host = HostOf(4, 3);
    ZqMeshJob job = JobFor(host, "ink.bmp");
    job.write_row = nullptr;
    EXPECT_EQ(ZQ_MESH_INVALID_ARGUMENT, api.run(&job, nullptr));
    EXPECT_TRUE(host.image.calls.empty());

    struct Stop {
        const char* what;
        int32_t reading_at, writing_at;
        const char* calls;
    };
    const Stop stops[] = {
        /* 1 */ {"the read of row 2 says stop", 2, -1, "r0 w0 r1 w1 r2"},
        /* 2 */ {"the write of row 1 says stop", -1, 1, "r0 w0 r1 w1"},
        /* 3 */ {"the first read says stop", 0, -1, "r0"},
    };
    for (const Stop& stop : stops) {
        Host stopped = HostOf(4, 6);
        stopped.stop_reading_at = stop.reading_at;
        stopped.stop_writing_at = stop.writing_at;
        ZqMeshJob stopped_job = JobFor(stopped, "ink.bmp");
        const char* reason = nullptr;
        EXPECT_EQ(ZQ_MESH_CANCELLED, api.run(&stopped_job, &reason)) << stop.what;
        EXPECT_STREQ(api.status_text(ZQ_MESH_CANCELLED), reason) << stop.what;
        EXPECT_EQ(stop.calls, kit::CallOrderOf(stopped.image)) << stop.what;
        EXPECT_EQ((std::vector<int32_t>{0}), stopped.percents) << stop.what << ": no 100 for a stopped run";
    }
    Close(api);
}

// Height 12 as the exports count it: 0, 41 and 83 before rows 0, 5 and 10,
// then 100. Height 0: no row, only the 100.
TEST(HostInterface, ProgressEveryFifthRow)
{
    HostInterface api = Open(kBuiltLibrary);
    ASSERT_TRUE(Complete(api));
    Host host = HostOf(4, 12);
    ZqMeshJob job = JobFor(host, "mesh1.bmp");
    EXPECT_EQ(ZQ_MESH_DONE, api.run(&job, nullptr));
    EXPECT_EQ((std::vector<int32_t>{0, 41, 83, 100}), host.percents);

    Host empty = HostOf(4, 0);
    ZqMeshJob empty_job = JobFor(empty, "mesh1.bmp");
    EXPECT_EQ(ZQ_MESH_DONE, api.run(&empty_job, nullptr));
    EXPECT_TRUE(empty.image.calls.empty());
    EXPECT_EQ((std::vector<int32_t>{100}), empty.percents);
    Close(api);
}

// Two threads at once, each with its own pattern, colour and image, many runs
// over: each run's image is exactly the plain rule's for its own pattern.
TEST(HostInterface, TwoThreadsWithDifferentPatterns)
{
    HostInterface api = Open(kBuiltLibrary);
    ASSERT_TRUE(Complete(api));
    ASSERT_GE(kShippedPatternCount, 2);
    struct Lane {
        const ShippedPattern* shipped;
        uint8_t red, green, blue;
        int runs_right = 0;
    };
    Lane lanes[2] = {{&kShippedPatterns[0], 200, 100, 50}, {&kShippedPatterns[kShippedPatternCount - 1], 1, 2, 3}};
    const int kRuns = 40;
    auto run_lane = [&](Lane& lane) {
        const kit::InkMap ink = InkOfShipped(*lane.shipped);
        const uint8_t fill[3] = {lane.blue, lane.green, lane.red};
        for (int i = 0; i < kRuns; ++i) {
            Host host = HostOf(97 + i, 61);
            const Bytes expected =
                kit::InkRuleResult(host.image.pixels, host.image.width, host.image.height, ink, fill);
            ZqMeshJob job = JobFor(host, lane.shipped->file_name);
            job.red = lane.red;
            job.green = lane.green;
            job.blue = lane.blue;
            if (api.run(&job, nullptr) == ZQ_MESH_DONE && expected == host.image.pixels) ++lane.runs_right;
        }
    };
    std::thread first(run_lane, std::ref(lanes[0]));
    std::thread second(run_lane, std::ref(lanes[1]));
    first.join();
    second.join();
    EXPECT_EQ(kRuns, lanes[0].runs_right) << lanes[0].shipped->file_name;
    EXPECT_EQ(kRuns, lanes[1].runs_right) << lanes[1].shipped->file_name;
    Close(api);
}

// The loaded pattern tells its size and the ink of each row as drawn, rows
// counted modulo the height; a pattern that cannot be had loads nothing.
TEST(HostInterface, LoadedPatternTellsItsInk)
{
    HostInterface api = Open(kBuiltLibrary);
    ASSERT_TRUE(Complete(api));
    for (int i = 0; i < kShippedPatternCount; ++i) {
        const ShippedPattern& shipped = kShippedPatterns[i];
        const kit::InkMap ink = InkOfShipped(shipped);
        ZqMeshPattern* pattern = nullptr;
        ASSERT_EQ(ZQ_MESH_DONE, api.pattern_load(shipped.file_name, &pattern, nullptr)) << shipped.file_name;
        int32_t width = 0, height = 0;
        api.pattern_size(pattern, &width, &height);
        EXPECT_EQ(ink.width, width) << shipped.file_name;
        EXPECT_EQ(ink.height, height) << shipped.file_name;
        std::vector<uint8_t> row(static_cast<size_t>(width));
        for (int32_t y : {0, height - 1, height, 2 * height + 1}) {
            api.pattern_ink_row(pattern, y, row.data());
            const auto from = ink.ink.begin() + static_cast<ptrdiff_t>(y % height) * width;
            EXPECT_TRUE(std::equal(row.begin(), row.end(), from)) << shipped.file_name << " row " << y;
        }
        api.pattern_free(pattern);
    }
    ZqMeshPattern* absent = reinterpret_cast<ZqMeshPattern*>(&api);
    const char* reason = nullptr;
    EXPECT_EQ(ZQ_MESH_NO_PATTERN, api.pattern_load("absent.bmp", &absent, &reason));
    EXPECT_EQ(nullptr, absent);
    EXPECT_STREQ("there is no file by that name", reason);
    Close(api);
}

// The other entries a pattern folder may hold, by name: each is refused for
// what it is (a link to nothing is no pattern, the others are unreadable) or
// read, and nothing waits (a hang ends the test by the alarm). A name of the
// folder itself or the one above is no pattern either.
TEST(HostInterface, HostileEntriesOfThePatternFolder)
{
    const std::string scratch = ScratchFolder("install");
    HostInterface api = Open(CopyLibraryInto(scratch));
    ASSERT_TRUE(Complete(api));
    alarm(120);
    for (const hostile::HostileEntry& entry : hostile::HostileEntries()) {
        SCOPED_TRACE(entry.name);
        ASSERT_EQ(1, kit::MakeHostileEntry(scratch + "zq_mesh/", entry));
        ZqMeshPattern* pattern = nullptr;
        const char* reason = nullptr;
        const ZqMeshStatus expected = !entry.refusal ? ZQ_MESH_DONE
                                      : entry.form == hostile::EntryForm::kDanglingLink ? ZQ_MESH_NO_PATTERN
                                                                                        : ZQ_MESH_UNREADABLE_PATTERN;
        EXPECT_EQ(expected, api.pattern_load((entry.name + ".bmp").c_str(), &pattern, &reason));
        if (entry.refusal) {
            EXPECT_STREQ(entry.refusal, reason);
        }
        api.pattern_free(pattern);
    }
    alarm(0);
    for (const char* folder_name : {".", ".."}) {
        Host host = HostOf(4, 3);
        ZqMeshJob job = JobFor(host, folder_name);
        EXPECT_EQ(ZQ_MESH_NO_PATTERN, api.run(&job, nullptr)) << folder_name;
        EXPECT_TRUE(host.image.calls.empty()) << folder_name;
    }
    Close(api);
}

// The names of the library's folder: *.bmp only, sorted without regard to
// case, at most 101.
TEST(HostInterface, PatternNamesInTheFoldersOrder)
{
    const std::string scratch = ScratchFolder("install");
    HostInterface api = Open(CopyLibraryInto(scratch));
    ASSERT_TRUE(Complete(api));
    const Bytes file = InkPixelFile();
    auto names_of = [&]() {
        std::vector<std::string> names;
        int32_t count = api.pattern_names(
            [](void* context, const char* name) { static_cast<std::vector<std::string>*>(context)->push_back(name); },
            &names);
        EXPECT_EQ(static_cast<int32_t>(names.size()), count);
        return names;
    };
    EXPECT_TRUE(names_of().empty());

    for (const char* name : {"b.bmp", "A.BMP", "c.txt", "a2.bmp"}) WriteFile(scratch + "zq_mesh/" + name, file);
    EXPECT_EQ((std::vector<std::string>{"A.BMP", "a2.bmp", "b.bmp"}), names_of());

    for (int i = 0; i < 110; ++i) WriteFile(scratch + "zq_mesh/p" + std::to_string(100 + i) + ".bmp", file);
    std::vector<std::string> names = names_of();
    ASSERT_EQ(101u, names.size());
    EXPECT_EQ("A.BMP", names.front());
    EXPECT_EQ("p197.bmp", names.back());
    Close(api);
}
