#include "host/patterns/pattern_listing.h"

#include "host/patterns/pattern_files.h"
#include "plugin/settings.h"

#include <cinttypes>
#include <initializer_list>
#include <cstdio>
#include <cstring>

int IsPatternOfSettings(const char* name)
{
    // A name field without a NUL counts with its first 255 bytes.
    return strncmp(name, mesh_settings.pattern_name, sizeof mesh_settings.pattern_name - 1) == 0;
}

static void PrintEntry(const std::string& folder, const std::string& name, int name_width, int marked)
{
    PatternFacts facts;
    std::string path = folder + name;
    if (path.size() < kPathSize) {
        DescribePatternFile(path.c_str(), &facts);
    } else {
        facts = {};
        facts.refusal = "its path is longer than 255 characters";
    }
    char mark = marked ? '*' : ' ';
    if (!facts.readable) {
        printf("%c %-*s  %-11s %4s  %6s  unreadable: %s\n", mark, name_width, name.c_str(), "-", "-", "-",
               facts.refusal);
        return;
    }
    char size[24];
    snprintf(size, sizeof size, "%d x %d", facts.width, facts.height);
    int64_t pixels = static_cast<int64_t>(facts.width) * facts.height;
    double share = 100.0 * static_cast<double>(facts.ink_pixels) / static_cast<double>(pixels);
    const char* note = facts.bits == 16 || facts.bits == 32 ? "  rows of 16 and 32 bits read as all ink" : "";
    printf("%c %-*s  %-11s %4u  %5.1f%%%s\n", mark, name_width, name.c_str(), size, facts.bits, share, note);
}

// Prints the folder's entries; *marked becomes 1 once the settings' pattern
// has been marked, so that a name in both folders is marked where the
// plug-in takes it from.
static void PrintFolder(const PatternFolderList& list, int name_width, int* marked)
{
    for (const std::string& name : list.names) {
        int selected = !*marked && IsPatternOfSettings(name.c_str());
        *marked |= selected;
        PrintEntry(list.folder, name, name_width, selected);
    }
}

void PrintPatternListing(const PatternFolderList& shipped, const PatternFolderList& own, const char* settings_file)
{
    int name_width = 4;
    for (const PatternFolderList* list : {&shipped, &own})
        for (const std::string& name : list->names)
            if (static_cast<int>(name.size()) > name_width) name_width = static_cast<int>(name.size());
    printf("patterns in %s, in the folder's order (the dialog lists at most %d):\n", shipped.folder.c_str(),
           kMaxPatterns);
    printf("  %-*s  %-11s %4s  %6s\n", name_width, "name", "size", "bits", "ink");
    int marked = 0;
    PrintFolder(shipped, name_width, &marked);
    if (!own.names.empty()) {
        printf("your own patterns in %s (zqhost finds them; the dialog lists the folder above only):\n",
               own.folder.c_str());
        PrintFolder(own, name_width, &marked);
    }
    int name_length = static_cast<int>(strnlen(mesh_settings.pattern_name, sizeof mesh_settings.pattern_name - 1));
    if (marked)
        printf("* the pattern of the settings in %s\n", settings_file);
    else
        printf("the settings in %s name '%.*s', which is not in this list\n", settings_file, name_length,
               mesh_settings.pattern_name);
}
