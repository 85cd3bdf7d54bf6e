/*
 * Plays the host for the filter under test: the image lies in memory, and each row call and
 * progress message is checked as it comes. RunFuzzFilter points current_host at the image for the
 * length of one FilterProc call, and the callbacks judge order by that image's own counts of reads
 * and writes, so an image must come in with both at zero. Folders() makes the scratch folders on
 * its first call and sets module_dir then. A check that fails ends the process.
 */
#include "fuzz/fuzz_support.h"

#include "plugin/filter.h"
#include "plugin/module.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

void Require(bool holds, const char* what)
{
    if (holds) return;
    fprintf(stderr, "fuzz check failed: %s\n", what);
    abort();
}

static std::string scratch_folder;

// The scratch folder goes when the run ends (libFuzzer ends by exit()).
static void RemoveScratchFolder() { std::filesystem::remove_all(scratch_folder); }

static FuzzFolders MakeFolders()
{
    // tmpfs where there is one: every input is written to a file.
    const char* root = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    // mkdtemp replaces the six X in place, so the string holds the real path afterwards.
    std::string scratch = std::string(root) + "/zq_fuzz.XXXXXX";
    Require(mkdtemp(scratch.data()) != nullptr, "scratch folder");
    scratch_folder = scratch;
    // Registered once the folder exists and its name is stored, because the handler reads
    // scratch_folder. A failed check ends in abort, which skips exit handlers and leaves the
    // folder behind.
    atexit(RemoveScratchFolder);
    FuzzFolders folders;
    folders.module = scratch + "/module/";
    folders.patterns = folders.module + "zq_mesh/";
    folders.settings = scratch + "/settings/";
    Require(mkdir(folders.module.c_str(), 0755) == 0, "module folder");
    Require(mkdir(folders.patterns.c_str(), 0755) == 0, "pattern folder");
    Require(mkdir(folders.settings.c_str(), 0755) == 0, "settings folder");
    // Strictly less, since the copy below also takes the closing NUL.
    Require(folders.module.size() < sizeof module_dir, "module folder fits");
    memcpy(module_dir, folders.module.c_str(), folders.module.size() + 1);
    return folders;
}

const FuzzFolders& Folders()
{
    static const FuzzFolders folders = MakeFolders();
    return folders;
}

void WriteWholeFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = fopen(path.c_str(), "wb");
    Require(file != nullptr, "open for writing");
    // Empty input skips fwrite, and "wb" has already cut the file to nothing.
    Require(size == 0 || fwrite(data, 1, size, file) == size, "write");
    // Buffered bytes may reach the file only here, so a failed write can first show at the close.
    Require(fclose(file) == 0, "close");
}

std::vector<uint8_t> ReadWholeFile(const std::string& path)
{
    // A file that cannot be opened gives an empty vector, just as an empty file does.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

static kit::MemoryImage* current_host = nullptr;

static void CheckCall(int32_t row, int32_t x_first, int32_t x_last, int32_t extra)
{
    Require(row >= 0 && row < current_host->height, "row inside the image");
    Require(x_first == 0 && x_last == current_host->width - 1 && extra == -1, "callback arguments");
}

// Rows come in order, each read and then written: the row read or written
// next is the one after those written.
static int ReadRow(int32_t row, int32_t x_first, int32_t x_last, uint8_t* pixels, int32_t extra)
{
    CheckCall(row, x_first, x_last, extra);
    // Row 3 is accepted only after exactly 3 reads and 3 writes.
    Require(row == current_host->writes && current_host->reads == row, "rows read in order");
    kit::CopyRowToBuffer(*current_host, row, pixels);
    return 0;
}

static int WriteRow(int32_t row, int32_t x_first, int32_t x_last, uint8_t* pixels, int32_t extra)
{
    CheckCall(row, x_first, x_last, extra);
    // Row 3 is accepted only after 4 reads and 3 writes.
    Require(row == current_host->writes && current_host->writes + 1 == current_host->reads,
            "each row written after its read");
    kit::CopyBufferToRow(*current_host, row, pixels);
    return 0;
}

static void Receive(void*, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    Require(message == kProgressMessage, "progress message");
    if (wparam == kProgressRunning) {
        // With 7 rows, progress is due after 0 and 5 rows, with 0 and 5 * 100 / 7 = 71 percent.
        Require(current_host->reads % 5 == 0 && current_host->reads == current_host->writes,
                "progress before every fifth row");
        Require(lparam == static_cast<intptr_t>(static_cast<int64_t>(current_host->reads) * 100 /
                                                current_host->height),
                "percentage of rows done");
    } else {
        Require(wparam == kProgressDone && lparam == 0, "end message");
        Require(current_host->writes == (current_host->height > 0 ? current_host->height : 0),
                "end message after the last row");
    }
    current_host->messages.push_back(
        {message, wparam, lparam, static_cast<size_t>(current_host->reads + current_host->writes)});
}

int RunFuzzFilter(kit::MemoryImage& host)
{
    current_host = &host;
    ZqMeshProgress window = {Receive, nullptr};
    FilterImageInfo info = {host.width, host.height};
    RowProc read_cell = ReadRow;
    RowProc write_cell = WriteRow;
    int result = FilterProc(&window, &info, &write_cell, &read_cell, Folders().settings.c_str());
    current_host = nullptr;
    // The message count is one for each five rows begun, plus the end message: 7 rows give (7 + 4)
    // / 5 + 1 = 3.
    if (result)
        Require(host.writes == host.height &&
                    host.messages.size() == static_cast<size_t>((host.height + 4) / 5 + 1),
                "a run that succeeded handled every row");
    else
        Require(host.reads == 0 && host.writes == 0 && host.messages.empty(),
                "a run that could not start sent nothing");
    return result;
}
