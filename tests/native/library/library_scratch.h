// Files of the library's tests: scratch folders and copies of the built
// library. Nothing of the core, as the tests open the library as a host does.
#pragma once

#include "tests/kit/bmp_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace library_scratch {

namespace fs = std::filesystem;

// The library as the build leaves it, with the shipped patterns beside it.
inline const std::string kBuiltLibrary = ZQ_MESH_LIBRARY;

// A fresh empty folder for this test, as an absolute path without symbolic
// links (the library reports its folder so), ending in '/'. `group` keeps
// the programs' folders apart.
inline std::string ScratchFolder(const std::string& group, const std::string& name)
{
    const char* root = getenv("ZQ_TEST_TMP");
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path folder = fs::path(root ? root : "/tmp/zq_mesh_tests") / (group + "." + test->name() + "." + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return fs::canonical(folder).string() + "/";
}

inline void WriteFile(const std::string& path, const kit::Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// A copy of the built library in `folder` (which gets a zq_mesh/ of its own),
// opened by the path given: the folder a host installed it into.
inline std::string CopyLibraryInto(const std::string& folder)
{
    fs::create_directories(folder + "zq_mesh");
    std::string copy = folder + "libzq_mesh.so";
    fs::copy_file(kBuiltLibrary, copy, fs::copy_options::overwrite_existing);
    return copy;
}

}  // namespace library_scratch
