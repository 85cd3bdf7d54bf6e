// Exit statuses of zqhost, one per kind of failure, so scripts can tell them
// apart. 5 is left out: Wine reports a crashed program with 5.
#pragma once

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;          // no memory, COM would not start, and the like
constexpr int kExitUsage = 2;            // bad command line (usage printed)
constexpr int kExitInputImage = 3;       // input image unreadable or not supported
constexpr int kExitOutputImage = 4;      // output image unwritable or format not supported
constexpr int kExitPluginMissing = 6;    // plug-in file not found or not loadable
constexpr int kExitExportMissing = 7;    // plug-in lacks an export the command needs
constexpr int kExitFilterFailed = 8;     // the filter run could not start
constexpr int kExitNoPatterns = 9;       // the options dialog found no pattern files
constexpr int kExitSettings = 10;        // settings file or folder could not be written
constexpr int kExitInterrupted = 130;    // Ctrl+C ended the run (128 + SIGINT, as shells give it)
