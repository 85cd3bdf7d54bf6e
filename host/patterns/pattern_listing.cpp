#include "host/patterns/pattern_listing.h"

#include "host/base/printable_text.h"
#include "host/patterns/pattern_files.h"
#include "plugin/settings.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

int IsPatternOfSettings(const char* name)
{
    // A name field without a NUL counts with its first 255 bytes.
    return strncmp(name, mesh_settings.pattern_name, sizeof mesh_settings.pattern_name - 1) == 0;
}

// As the plug-in's loader reads the entry: a name of its folder as the
// filter takes it, one of the user's folder by its path.
static void DescribeEntry(const std::string& folder, const std::string& name, int shipped, PatternFacts* facts)
{
    std::string path = folder + name;
    *facts = {};
    if (shipped) DescribePatternInFolder(name.c_str(), facts);
    else if (path.size() >= kPathSize) facts->refusal = "its path is longer than 255 characters";
    else DescribePatternFile(path.c_str(), facts);
}

static void PrintEntry(const std::string& folder, const std::string& name, int shipped, int name_width, int marked)
{
    PatternFacts facts;
    DescribeEntry(folder, name, shipped, &facts);
    char mark = marked ? '*' : ' ';
    const std::string shown = PrintableText(name.c_str());
    if (!facts.readable) {
        printf("%c %-*s  %-11s %4s  %6s  unreadable: %s\n", mark, name_width, shown.c_str(), "-", "-", "-",
               facts.refusal);
        return;
    }
    char size[24];
    snprintf(size, sizeof size, "%d x %d", facts.width, facts.height);
    int64_t pixels = static_cast<int64_t>(facts.width) * facts.height;
    double share = 100.0 * static_cast<double>(facts.ink_pixels) / static_cast<double>(pixels);
    const char* note = facts.bits == 16 || facts.bits == 32 ? "  rows of 16 and 32 bits read as all ink" : "";
    printf("%c %-*s  %-11s %4u  %5.1f%%%s\n", mark, name_width, shown.c_str(), size, facts.bits, share, note);
}

// Prints the folder's entries; *marked becomes 1 once the settings' pattern
// has been marked, so that a name in both folders is marked where the
// plug-in takes it from.
static void PrintFolder(const PatternFolderList& list, int shipped, int name_width, int* marked)
{
    for (const std::string& name : list.names) {
        int selected = !*marked && IsPatternOfSettings(name.c_str());
        *marked |= selected;
        PrintEntry(list.folder, name, shipped, name_width, selected);
    }
}

void PrintPatternListing(const PatternFolderList& shipped, const PatternFolderList& own, const char* settings_file)
{
    int name_width = 4;
    for (const PatternFolderList* list : {&shipped, &own})
        for (const std::string& name : list->names) {
            int length = static_cast<int>(PrintableText(name.c_str()).size());
            if (length > name_width) name_width = length;
        }
    printf("patterns in %s, in the folder's order (the dialog lists at most %d):\n",
           PrintableText(shipped.folder.c_str()).c_str(), kMaxPatterns);
    printf("  %-*s  %-11s %4s  %6s\n", name_width, "name", "size", "bits", "ink");
    int marked = 0;
    PrintFolder(shipped, 1, name_width, &marked);
    if (!own.names.empty()) {
        printf("your own patterns in %s (zqhost finds them; the dialog lists the folder above only):\n",
               PrintableText(own.folder.c_str()).c_str());
        PrintFolder(own, 0, name_width, &marked);
    }
    const std::string settings_shown = PrintableText(settings_file);
    if (marked) {
        printf("* the pattern of the settings in %s\n", settings_shown.c_str());
    } else {
        // A name field without a NUL counts with its first 255 bytes.
        const std::string name = PrintableText(mesh_settings.pattern_name, sizeof mesh_settings.pattern_name - 1);
        printf("the settings in %s name '%s', which is not in this list\n", settings_shown.c_str(), name.c_str());
    }
}
