// What the fuzz targets share: a scratch folder of the process laid out as a
// module folder (with zq_mesh\ for patterns) and a settings folder, a small
// host image fed through the row callbacks, and a check that stops the run.
#pragma once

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

// The host's image, rows top to bottom, 3 bytes a pixel, blue first; every
// pixel different from its neighbours so that misplaced writes show.
struct FuzzHost {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
    int32_t reads = 0;
    int32_t writes = 0;
    int32_t messages = 0;
    int32_t next_row = 0;  // rows must come in order, each read then written
};
void FillHostImage(FuzzHost& host, int32_t width, int32_t height);
// FilterProc over the host's image with the settings of Folders().settings.
int RunFuzzFilter(FuzzHost& host);
