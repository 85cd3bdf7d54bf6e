#include "host/patterns/pattern_choice.h"

#include "host/base/path_text.h"
#include "host/base/report.h"
#include "host/patterns/nearest_names.h"
#include "host/patterns/pattern_files.h"
#include "host/platform/system_folders.h"
#include "platform/platform.h"

#include <cstring>

// 1 when the plug-in's own loader can open path (its content not looked at).
static int IsOpenablePattern(const char* path)
{
    FileHandle file = OpenBitmapFile(path);
    if (file == kNoFile) return 0;
    CloseBitmapFile(file);
    return 1;
}

static int SetName(PatternChoice* choice, const char* name) { return BuildPath(choice->name, name, ""); }

int LocatePatternName(const char* name, PatternChoice* choice)
{
    memset(choice, 0, sizeof *choice);
    if (!SetName(choice, name)) return 0;
    if (IsFileInPatternFolder(name)) return 1;
    char folder[kPathSize];
    if (OwnPatternFolder(folder) && BuildPath(choice->source, folder, name) && IsOpenablePattern(choice->source))
        return 1;
    choice->source[0] = '\0';
    return 0;
}

// A name without an extension stands for NAME.bmp, the patterns' own.
static int TakesBmpExtension(const char* name) { return *ExtensionOf(name) == '\0'; }

int FindPattern(const char* given, PatternChoice* choice)
{
    memset(choice, 0, sizeof *choice);
    if (FileNameOf(given) != given) {
        // The settings hold the file's own name (one without a folder part,
        // as FileNameOf gives it), or a plain one when it is too long for them.
        const char* name = FileNameOf(given);
        if (strlen(name) >= kPatternSlotSize) name = "pattern.bmp";
        return IsOpenablePattern(given) && SetName(choice, name) && BuildPath(choice->source, given, "");
    }
    if (LocatePatternName(given, choice)) return 1;
    if (!TakesBmpExtension(given)) return 0;
    char with_extension[kPathSize];
    return BuildPath(with_extension, given, ".bmp") && LocatePatternName(with_extension, choice);
}

void ForcedPatternName(const char* given, PatternChoice* choice)
{
    memset(choice, 0, sizeof *choice);
    if (!TakesBmpExtension(given) || !BuildPath(choice->name, given, ".bmp"))
        SetName(choice, given);
}

void ListPatternFolder(const char* folder, PatternFolderList* list)
{
    list->folder = folder;
    list->names.clear();
    if (folder[0] && BuildPatternLibrary(folder))
        for (int32_t i = 0; i < pattern_library.count; ++i) list->names.push_back(pattern_library.name_table[i]);
    FreePatternLibrary();
}

void ListPatternFolders(PatternFolderList* shipped, PatternFolderList* own)
{
    char folder[kPathSize];
    PatternFolderPath(folder, "");
    ListPatternFolder(folder, shipped);
    if (!OwnPatternFolder(folder)) folder[0] = '\0';
    ListPatternFolder(folder, own);
}

void ReportPatternNotFound(const char* given, const char* ending)
{
    PatternFolderList shipped;
    PatternFolderList own;
    ListPatternFolders(&shipped, &own);
    std::vector<const char*> names;
    for (const std::string& name : shipped.names) names.push_back(name.c_str());
    for (const std::string& name : own.names) names.push_back(name.c_str());
    // The user's folder is named only when it holds patterns to choose from.
    std::string folders = shipped.folder;
    if (!own.names.empty()) folders += " or " + own.folder;
    if (FileNameOf(given) != given) {
        ReportError("no pattern file '%s': it is not a file that can be opened%s", given, ending);
        return;
    }
    if (names.empty()) {
        ReportError("no pattern file '%s' in %s (it holds no patterns)%s", given, folders.c_str(), ending);
        return;
    }
    int nearest[kNearestNamesMax];
    int found = NearestNames(given, names.data(), static_cast<int>(names.size()), nearest);
    std::string list;
    for (int i = 0; i < found; ++i) list += (i > 0 ? ", " : "") + std::string(names[static_cast<size_t>(nearest[i])]);
    ReportError("no pattern file '%s' in %s (nearest: %s)%s", given, folders.c_str(), list.c_str(), ending);
}
