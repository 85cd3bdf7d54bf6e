#include "support/fixtures.h"

#include "platform/platform.h"
#include "plugin/module.h"
#include "plugin/settings.h"
#include "tests/kit/settings_record.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

std::string MakeScratchDir(const std::string& name)
{
    const char* root_env = getenv("ZQ_TEST_TMP");
    std::string root = root_env ? root_env : "/tmp/zq_mesh_tests";
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string test_name = info ? std::string(info->test_suite_name()) + "." + info->name() : "x";
    // Parameterised tests have slashes in their names, which would add folder levels: "A/B.C/0"
    // becomes "A_B.C_0".
    for (char& c : test_name)
        if (c == '/') c = '_';
    std::string dir = root + "/" + test_name + "." + name + "/";
    std::string command = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
    EXPECT_EQ(0, system(command.c_str()));
    return dir;
}

void WriteFileBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A fatal assertion needs a function returning void, and it ends only this function: the
    // caller goes on.
    ASSERT_TRUE(out.good()) << path;
}

Bytes ReadFileBytes(const std::string& path)
{
    // A file that cannot be opened gives an empty result, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::vector<std::string> FolderEntries(const std::string& dir)
{
    std::vector<std::string> names;
    DIR* folder = opendir(dir.c_str());
    // A folder that cannot be opened ends the loop at once, so the result is empty.
    while (dirent* entry = folder ? readdir(folder) : nullptr)
        if (strcmp(entry->d_name, ".") && strcmp(entry->d_name, "..")) names.push_back(entry->d_name);
    if (folder) closedir(folder);
    return names;
}

std::string UseScratchModuleDir(const std::string& name)
{
    std::string dir = MakeScratchDir(name);
    EXPECT_EQ(0, mkdir((dir + "zq_mesh").c_str(), 0755));
    // Strictly less, so that the terminating zero fits too.
    EXPECT_LT(dir.size(), sizeof module_dir);
    strncpy(module_dir, dir.c_str(), sizeof module_dir - 1);
    return dir;
}

void WriteSettings(const std::string& settings_dir, int32_t red, int32_t green, int32_t blue,
                   const std::string& pattern_name)
{
    WriteFileBytes(settings_dir + kSettingsFileName,
                   kit::BytesOf(kit::SettingsRecord(red, green, blue, pattern_name)));
}

// The calling thread's, so that tests may run filters on several at once.
static thread_local kit::MemoryImage* current_image = nullptr;

static int ReadRow(int32_t row, int32_t x_first, int32_t x_last, uint8_t* buffer, int32_t extra)
{
    current_image->calls.push_back({'r', row, x_first, x_last, extra, buffer});
    kit::CopyRowToBuffer(*current_image, row, buffer);
    return 0;
}

static int WriteRow(int32_t row, int32_t x_first, int32_t x_last, uint8_t* buffer, int32_t extra)
{
    current_image->calls.push_back({'w', row, x_first, x_last, extra, buffer});
    kit::CopyBufferToRow(*current_image, row, buffer);
    return 0;
}

static void ReceiveMessage(void*, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    // The number of row calls so far places each message among the entries of image.calls.
    current_image->messages.push_back({message, wparam, lparam, current_image->calls.size()});
}

int RunFilter(kit::MemoryImage& image, const std::string& settings_dir)
{
    // The row callbacks have no context argument, so the image reaches them through this pointer;
    // they must run on the thread that called RunFilter.
    current_image = &image;
    ZqMeshProgress window = {ReceiveMessage, nullptr};
    FilterImageInfo info = {image.width, image.height};
    RowProc read_cell = ReadRow;
    RowProc write_cell = WriteRow;
    int result = FilterProc(&window, &info, &write_cell, &read_cell, settings_dir.c_str());
    current_image = nullptr;
    return result;
}

int PositionedWrite(void* context, uint64_t offset, const uint8_t* data, size_t size)
{
    auto* file = static_cast<PositionedFile*>(context);
    // Compares the count before this write, then raises it: with fail_at 1 the second write fails
    // and leaves the bytes alone. The default -1 matches no count.
    if (file->writes++ == file->fail_at) return 0;
    // Grows but does not shrink: 4 bytes at offset 10 of an empty file make 14 bytes, the first
    // ten zero.
    if (file->bytes.size() < offset + size) file->bytes.resize(offset + size);
    memcpy(file->bytes.data() + offset, data, size);
    file->bytes_written += size;
    return 1;
}

int PositionedRead(void* context, uint64_t offset, uint8_t* data, size_t size)
{
    const PositionedFile* file = static_cast<const PositionedFile*>(context);
    // Offset is checked first so that the subtraction cannot wrap. With 10 bytes held, 3 bytes
    // from offset 8 are refused, as only 2 remain.
    if (offset > file->bytes.size() || size > file->bytes.size() - offset) return 0;
    memcpy(data, file->bytes.data() + offset, size);
    return 1;
}

std::vector<std::string> SearchNames(const std::string& pattern)
{
    std::vector<std::string> names;
    char name[kFoundNameSize];
    void* search = FindFirstName(pattern.c_str(), name);
    if (!search) return names;
    // FindFirstName has already filled in the first name, so it is stored before the next is asked
    // for.
    do names.emplace_back(name);
    while (FindNextName(search, name));
    EndFind(search);
    return names;
}

InCurrentFolder::InCurrentFolder(const std::string& folder)
{
    // The folder is changed only once the old one is saved, so `entered` also means that
    // `previous` can be gone back to.
    entered = getcwd(previous, sizeof previous) != nullptr && chdir(folder.c_str()) == 0;
}

InCurrentFolder::~InCurrentFolder()
{
    if (entered) EXPECT_EQ(0, chdir(previous));
}
