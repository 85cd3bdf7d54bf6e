#include "host/patterns/pattern_listing.h"

#include "host/base/printable_text.h"
#include "host/patterns/pattern_files.h"
#include "pattern/library.h"
#include "plugin/settings.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

int IsPatternOfSettings(const char* name)
{
    // A name field without a NUL counts with its first 255 bytes.
    return strncmp(name, mesh_settings.pattern_name, sizeof mesh_settings.pattern_name - 1) == 0;
}

static void PrintEntry(const char* name, int name_width)
{
    PatternFacts facts;
    DescribePatternFile(name, &facts);
    char mark = IsPatternOfSettings(name) ? '*' : ' ';
    const std::string shown = PrintableText(name);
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

void PrintPatternListing(const char* settings_file)
{
    char folder[kPathSize];
    PatternFolderPath(folder, "");
    int name_width = 4;
    int selected_listed = 0;
    for (int32_t i = 0; i < pattern_library.count; ++i) {
        int length = static_cast<int>(PrintableText(pattern_library.name_table[i]).size());
        if (length > name_width) name_width = length;
        selected_listed |= IsPatternOfSettings(pattern_library.name_table[i]);
    }
    printf("patterns in %s, in the folder's order (the dialog lists at most %d):\n", PrintableText(folder).c_str(),
           kMaxPatterns);
    printf("  %-*s  %-11s %4s  %6s\n", name_width, "name", "size", "bits", "ink");
    for (int32_t i = 0; i < pattern_library.count; ++i) PrintEntry(pattern_library.name_table[i], name_width);
    const std::string settings_shown = PrintableText(settings_file);
    if (selected_listed) {
        printf("* the pattern of the settings in %s\n", settings_shown.c_str());
    } else {
        // A name field without a NUL counts with its first 255 bytes.
        const std::string name = PrintableText(mesh_settings.pattern_name, sizeof mesh_settings.pattern_name - 1);
        printf("the settings in %s name '%s', which is not in this list\n", settings_shown.c_str(), name.c_str());
    }
}
