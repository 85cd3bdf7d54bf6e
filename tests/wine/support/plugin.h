// Helpers for the Windows tests: the plug-in loaded as a host loads it, a
// window that records what the plug-in sends it, scratch folders.
#pragma once

#include "include/zq_mesh.h"
#include "plugin/settings.h"
#include "tests/kit/memory_image.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// ZQ_MESH.dll from the folder of the test program.
struct LoadedPlugin {
    HMODULE module;
    FilterGetTitleProc get_title;
    FilterProcProc run;
    FilterOptionProc options;
};
// Loads the plug-in; the test fails when it or its two filter exports are missing.
LoadedPlugin LoadPlugin();
LoadedPlugin LoadPluginFrom(const std::string& path);
// A module folder of the test's own: a copy of the plug-in DLL (file_name, from
// the folder of the test program) and an empty zq_mesh\ beside it. Gives the
// folder, with its trailing backslash.
std::string InstallPluginCopy(const std::string& name, const char* file_name = "ZQ_MESH.dll");
// Folder of the test program, with its trailing backslash.
std::string ProgramDir();

// A fresh empty folder under the temporary folder, ending in a backslash.
std::string MakeScratchDir(const std::string& name);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFileBytes(const std::string& path);
void RemoveTree(const std::string& dir);

// A settings file: colour and pattern name, everything else zero.
void WriteSettings(const std::string& settings_dir, int32_t red, int32_t green, int32_t blue,
                   const std::string& pattern_name);
// The settings file's record; a test failure, and a zeroed record, when the
// file is missing or not of the record's size.
MeshSettings ReadSettings(const std::string& settings_dir);

// Runs the plug-in's FilterProc over image (made by kit::FillImage) through
// callbacks that copy rows in and out and count them; gives FilterProc's result.
int RunFilterOn(const LoadedPlugin& plugin, HWND window, kit::MemoryImage& image, const std::string& settings_dir);

// A top-level window of our own that records the WM_USER messages it gets.
struct RecordedMessage {
    WPARAM wparam;
    LPARAM lparam;
};
HWND CreateRecordingWindow();
std::vector<RecordedMessage>& RecordedMessages();
