// The plug-in's values: the pattern and the fill colour of a run, and where
// the last ones are kept: for the session (gimp_set_data) and across sessions
// (a small key file in GIMP's profile folder).
#pragma once

#include <cstdint>

constexpr char kProcedureName[] = "plug-in-zq-mesh";
constexpr char kDefaultPattern[] = "mesh1.bmp";

struct MeshValues {
    char pattern[256];  // a name in the library's pattern folder, or a path
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// mesh1.bmp in black, as the filter's own defaults.
MeshValues DefaultMeshValues();

// Sets the pattern; an empty one, or one too long to keep, gives 0 and leaves
// the values as they were.
int SetMeshPattern(MeshValues& values, const char* pattern);

// The last values of this session, else those of the profile's file, else the
// defaults.
MeshValues LoadLastMeshValues();
// Keeps the values for this session and writes the profile's file (through a
// temporary file, so that a reader never sees half of it). 1 when the file was
// written.
int StoreLastMeshValues(const MeshValues& values);
