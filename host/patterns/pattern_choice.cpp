#include "host/patterns/pattern_choice.h"

#include "host/base/path_text.h"
#include "host/base/report.h"
#include "host/patterns/nearest_names.h"
#include "host/patterns/pattern_files.h"
#include "host/platform/system_folders.h"
#include "platform/platform.h"

#include <cstring>

// 1 when the plug-in's own loader can open path (its content not looked
// at); otherwise 0, and *why says what is there instead.
static int IsOpenablePattern(const char* path, const char** why)
{
    FileHandle file = OpenBitmapFileTellingWhy(path, why);
    if (file == kNoFile) return 0;
    CloseBitmapFile(file);
    return 1;
}

static int SetName(PatternChoice* choice, const char* name) { return BuildPath(choice->name, name, ""); }

int LocatePatternName(const char* name, PatternChoice* choice)
{
    memset(choice, 0, sizeof *choice);
    if (!SetName(choice, name)) return 0;
    // A stored name with a folder part would lead out of both folders; the
    // plug-in takes it for a missing pattern, and so does zqhost.
    if (!IsPlainFileName(name)) return 0;
    const char* why = nullptr;
    if (IsFileInPatternFolder(name, &why)) return 1;
    char folder[kPathSize];
    if (OwnPatternFolder(folder) && BuildPath(choice->source, folder, name) && IsOpenablePattern(choice->source, &why))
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
        const char* why = nullptr;
        return IsOpenablePattern(given, &why) && SetName(choice, name) && BuildPath(choice->source, given, "");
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

// What stands in a folder under one of the names a pattern was looked for
// by, when it is something that is no pattern file (a folder, a FIFO, a link
// to nothing): 1 with the message, which names it.
static int ReportEntryThatIsNoPattern(const char* given, const PatternFolderList& list, const char* ending)
{
    if (list.folder.empty()) return 0;
    std::string names[2] = {given, TakesBmpExtension(given) ? std::string(given) + ".bmp" : ""};
    for (const std::string& name : names) {
        std::string path = list.folder + name;
        const char* why = kNoSuchFile;
        if (name.empty() || path.size() >= kPathSize || IsOpenablePattern(path.c_str(), &why) || why == kNoSuchFile)
            continue;
        ReportError("'%s' in %s is no pattern file: %s%s", name.c_str(), list.folder.c_str(), why, ending);
        return 1;
    }
    return 0;
}

void ReportPatternNotFound(const char* given, const char* ending)
{
    if (FileNameOf(given) != given) {
        const char* why = kNoSuchFile;
        if (IsOpenablePattern(given, &why) || why == kNoSuchFile)
            ReportError("no pattern file '%s': %s%s", given, kNoSuchFile, ending);
        else
            ReportError("'%s' is no pattern file: %s%s", given, why, ending);
        return;
    }
    PatternFolderList shipped;
    PatternFolderList own;
    ListPatternFolders(&shipped, &own);
    // Something of that name is there, and it says what it is; the nearest
    // names would only name it again.
    if (ReportEntryThatIsNoPattern(given, shipped, ending) || ReportEntryThatIsNoPattern(given, own, ending)) return;
    std::vector<const char*> names;
    for (const std::string& name : shipped.names) names.push_back(name.c_str());
    for (const std::string& name : own.names) names.push_back(name.c_str());
    // The user's folder is named only when it holds patterns to choose from.
    std::string folders = shipped.folder;
    if (!own.names.empty()) folders += " or " + own.folder;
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
