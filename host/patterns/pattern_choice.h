// Where a pattern comes from: the plug-in's own pattern folder (the zq_mesh
// folder beside it, which is all the plug-in reads), the user's own pattern
// folder, or a file given by its path. A pattern from elsewhere than the
// plug-in's folder reaches the plug-in through the run's own folder
// (host/apply/run_settings.h).
#pragma once

#include "pattern/library.h"
#include "platform/paths.h"

#include <string>
#include <vector>

struct PatternChoice {
    char name[kPathSize];         // the file name the settings hold (at most 255 characters)
    char source[kPathSize];       // the file itself when it is not in the plug-in's folder; empty when it is
};

// The pattern --pattern names: a text with a folder part is that file's path
// (it must be a file); a name is looked for in the plug-in's folder, then in
// the user's, and a name without an extension is also NAME.bmp. 0, without a
// message, when there is none.
int FindPattern(const char* given, PatternChoice* choice);

// Where the plug-in takes the settings' pattern name from: its own folder
// when the file is there, else the user's folder when it is there (source
// set); 0 when in neither (the plug-in will not start).
int LocatePatternName(const char* name, PatternChoice* choice);

// The name --force writes for a pattern that is not found: as given, with
// .bmp added when it has no extension.
void ForcedPatternName(const char* given, PatternChoice* choice);

// "no pattern file 'NAME' in FOLDER[ or OWN FOLDER] (nearest: …)" and ending
// (".", or a hint and its full stop), the nearest names taken from both
// folders.
void ReportPatternNotFound(const char* given, const char* ending);

// The pattern files of a folder (ending in its separator) as the dialog
// lists them: the folder's order, at most kMaxPatterns. Empty when the folder
// is missing.
struct PatternFolderList {
    std::string folder;
    std::vector<std::string> names;
};
void ListPatternFolder(const char* folder, PatternFolderList* list);

// The plug-in's pattern folder and, when there is one to tell, the user's.
// own.folder is empty when it cannot be told.
void ListPatternFolders(PatternFolderList* shipped, PatternFolderList* own);
