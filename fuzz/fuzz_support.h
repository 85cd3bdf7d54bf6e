// What the fuzz targets share: a scratch folder of the process laid out as a
// module folder (with zq_mesh\ for patterns) and a settings folder, a small
// host image fed through the row callbacks, and a check that stops the run.
#pragma once

#include "tests/kit/memory_image.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Aborts with the message when `holds` is false, so that libFuzzer records
// the input as a finding.
void Require(bool holds, const char* what);

// Made once per process: "<scratch>/module/" with "zq_mesh/" inside, set as
// module_dir, and "<scratch>/settings/". Both texts end in a slash.
struct FuzzFolders {
    std::string module;
    std::string patterns;  // module + "zq_mesh/"
    std::string settings;
};
const FuzzFolders& Folders();

void WriteWholeFile(const std::string& path, const uint8_t* data, size_t size);
std::vector<uint8_t> ReadWholeFile(const std::string& path);

// FilterProc over the image (made by kit::FillImage) with the settings of
// Folders().settings. The callbacks and the host window check that rows come
// in order, each read and then written, with progress before every fifth.
int RunFuzzFilter(kit::MemoryImage& image);
