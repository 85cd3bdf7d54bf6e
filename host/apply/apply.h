// Applying the filter to image files: a session loads the plug-in once, then
// each image file goes through it into its output file, its rows streamed
// from the input's reader through the plug-in to the output's writer.
#pragma once

#include "host/codecs/codec.h"
#include "host/codecs/image_formats.h"
#include "host/platform/plugin_loader.h"
#include "host/rows/painted_rows.h"
#include "platform/paths.h"

// The pattern and the colour of the run, for the plug-in's native interface,
// which is handed them (FilterProc reads them from the settings folder).
struct FilterChoice {
    char pattern[kPathSize];  // a file name in the plug-in's pattern folder, or a path (is_path)
    char name[kPathSize];     // what the user calls it: the settings' name, --pattern's name, or the path
    int is_path;
    int from_settings;        // the pattern is the settings file's rather than the command line's
    int needs_native;         // only the native interface can take it: a pattern or colour given on the
                              // command line, or a pattern of the user's own folder
    FillColour fill;
};

// What the user chose of the outputs.
struct ApplyChoices {
    ImageWriteSettings writing;
    ImageReading reading;  // max_memory and strict
    int keep_orientation;  // the pattern on the pixels as stored, the EXIF orientation kept
    int32_t page;          // 1 …: the page of a multi-page input to write; 0 for every page
    int no_clobber;        // an output that exists when it is complete is left as it is
    ImageFormat standard_output_format;  // of the output "-", which has no extension to tell it
    FilterChoice filter;
};

// What stays loaded from one image file to the next. Files at work on
// several threads each take a copy, which shares the plug-in loaded (the
// copies are not ended; the session is, once).
struct ApplySession {
    HostPlugin plugin;
    void* native_filter;    // the plug-in's native interface (host/platform/native_filter.h), when it has one
    FilterProcProc filter;  // else its FilterProc
    char settings_dir[kPathSize];
    ApplyChoices choices;
    void* desktop_start;  // null once the desktop process has started
    int filter_refused;   // the last run's FilterProc gave 0: it did not start
};

// Loads the plug-in (the given path, or the default), finds its native
// interface or else FilterProc, and resolves the settings folder; choices
// hold for every file. Gives an exit
// status; the session is ended with EndApplySession whatever it gives.
int BeginApplySession(const char* plugin_given, const char* settings_given, const ApplyChoices& choices,
                      ApplySession* session);

// Reads the input image, runs the filter over it and writes the output file;
// may run on several threads at once, each with its own copy of the session.
// Gives an exit status; on failure a one-line message has been printed and no
// file under the output's name was made or changed.
int ApplyImageFile(ApplySession* session, const char* input, const char* output);

void EndApplySession(ApplySession* session);
