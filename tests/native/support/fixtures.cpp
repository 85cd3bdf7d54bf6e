#include "support/fixtures.h"

#include "plugin/module.h"
#include "plugin/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <dirent.h>
#include <sys/stat.h>

std::string MakeScratchDir(const std::string& name)
{
    const char* root_env = getenv("ZQ_TEST_TMP");
    std::string root = root_env ? root_env : "/tmp/zq_mesh_tests";
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string test_name = info ? std::string(info->test_suite_name()) + "." + info->name() : "x";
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
    ASSERT_TRUE(out.good()) << path;
}

Bytes ReadFileBytes(const std::string& path)
{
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
    while (dirent* entry = folder ? readdir(folder) : nullptr)
        if (strcmp(entry->d_name, ".") && strcmp(entry->d_name, "..")) names.push_back(entry->d_name);
    if (folder) closedir(folder);
    return names;
}

static void Put16(Bytes& out, size_t at, uint16_t value)
{
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

static void Put32(Bytes& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

Bytes MakeBmp(const BmpPicture& picture)
{
    size_t stride = ((static_cast<size_t>(picture.bits) * picture.width + 31) / 32) * 4;
    size_t table = 4 * picture.palette.size();
    size_t offset = 14 + 40 + table;
    Bytes out(offset + stride * picture.height, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, static_cast<uint32_t>(out.size()));
    Put32(out, 10, static_cast<uint32_t>(offset));
    Put32(out, 14, 40);
    Put32(out, 18, static_cast<uint32_t>(picture.width));
    Put32(out, 22, static_cast<uint32_t>(picture.height));
    Put16(out, 26, 1);
    Put16(out, 28, picture.bits);
    Put32(out, 30, picture.compression);
    Put32(out, 46, picture.colors_used);
    for (size_t i = 0; i < picture.palette.size(); ++i) {
        uint32_t rgb = picture.palette[i];
        out[54 + 4 * i] = static_cast<uint8_t>(rgb);            // blue
        out[54 + 4 * i + 1] = static_cast<uint8_t>(rgb >> 8);   // green
        out[54 + 4 * i + 2] = static_cast<uint8_t>(rgb >> 16);  // red
    }
    for (int32_t y = 0; y < picture.height; ++y) {
        uint8_t* row = out.data() + offset + stride * (picture.height - 1 - y);
        for (int32_t x = 0; x < picture.width; ++x) {
            uint32_t value = picture.pixel(x, y);
            switch (picture.bits) {
            case 1: row[x / 8] |= static_cast<uint8_t>((value & 1) << (7 - x % 8)); break;
            case 4: row[x / 2] |= static_cast<uint8_t>((value & 15) << (x % 2 ? 0 : 4)); break;
            case 8: row[x] = static_cast<uint8_t>(value); break;
            case 24:
                row[3 * x] = static_cast<uint8_t>(value);
                row[3 * x + 1] = static_cast<uint8_t>(value >> 8);
                row[3 * x + 2] = static_cast<uint8_t>(value >> 16);
                break;
            default: break;
            }
        }
    }
    return out;
}

std::string UseScratchModuleDir(const std::string& name)
{
    std::string dir = MakeScratchDir(name);
    EXPECT_EQ(0, mkdir((dir + "zq_mesh").c_str(), 0755));
    EXPECT_LT(dir.size(), sizeof module_dir);
    strncpy(module_dir, dir.c_str(), sizeof module_dir - 1);
    return dir;
}

void WriteSettings(const std::string& settings_dir, int32_t red, int32_t green, int32_t blue,
                   const std::string& pattern_name)
{
    MeshSettings record = {};
    record.red = red;
    record.green = green;
    record.blue = blue;
    strncpy(record.pattern_name, pattern_name.c_str(), sizeof record.pattern_name - 1);
    Bytes bytes(sizeof record);
    memcpy(bytes.data(), &record, sizeof record);
    WriteFileBytes(settings_dir + kSettingsFileName, bytes);
}

void FillTestImage(MemoryHost& host, int32_t width, int32_t height)
{
    host.width = width;
    host.height = height;
    host.pixels.assign(3 * static_cast<size_t>(width) * height, 0);
    for (size_t i = 0; i < host.pixels.size(); ++i) host.pixels[i] = static_cast<uint8_t>(1 + i % 251);
}

static MemoryHost* current_host = nullptr;

static int ReadRow(int32_t row, int32_t x_first, int32_t x_last, uint8_t* buffer, int32_t extra)
{
    MemoryHost& host = *current_host;
    host.calls.push_back({'r', row, x_first, x_last, extra, buffer});
    if (row >= 0 && row < host.height && host.width > 0)
        memcpy(buffer, host.pixels.data() + 3 * static_cast<size_t>(host.width) * row,
               3 * static_cast<size_t>(host.width));
    return 0;
}

static int WriteRow(int32_t row, int32_t x_first, int32_t x_last, uint8_t* buffer, int32_t extra)
{
    MemoryHost& host = *current_host;
    host.calls.push_back({'w', row, x_first, x_last, extra, buffer});
    if (row >= 0 && row < host.height && host.width > 0)
        memcpy(host.pixels.data() + 3 * static_cast<size_t>(host.width) * row, buffer,
               3 * static_cast<size_t>(host.width));
    return 0;
}

static void ReceiveMessage(void*, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    current_host->messages.push_back({message, wparam, lparam, current_host->calls.size()});
}

int RunFilter(MemoryHost& host, const std::string& settings_dir)
{
    current_host = &host;
    ZqMeshProgress window = {ReceiveMessage, nullptr};
    FilterImageInfo info = {host.width, host.height};
    RowProc read_cell = ReadRow;
    RowProc write_cell = WriteRow;
    int result = FilterProc(&window, &info, &write_cell, &read_cell, settings_dir.c_str());
    current_host = nullptr;
    return result;
}
