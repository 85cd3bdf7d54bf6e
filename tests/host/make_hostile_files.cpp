// make-hostile-files DIR: writes the hostile pattern table of
// fuzz/hostile_patterns.h into DIR, the files of bytes and the other entries
// alike, and prints a line per entry for tests/host/host_tests.sh:
//   NAME.bmp <tab> FORM <tab> NATIVELY <tab> ON WINDOWS
// FORM is bytes, folder, fifo, link, loop or sparse; NATIVELY and ON WINDOWS
// say what `zqhost patterns` must show: "read", "unreadable" (the files of
// bytes, whose reasons the table does not hold), "unreadable: REASON", or
// on Windows "not listed".
#include "fuzz/hostile_patterns.h"
#include "tests/kit/hostile_entries_posix.h"

#include <cstdio>
#include <string>

static const char* FormName(hostile::EntryForm form)
{
    switch (form) {
    case hostile::EntryForm::kFolder: return "folder";
    case hostile::EntryForm::kFifo: return "fifo";
    case hostile::EntryForm::kDanglingLink: return "link";
    case hostile::EntryForm::kLinkLoop: return "loop";
    case hostile::EntryForm::kSparseFile: return "sparse";
    }
    return "?";
}

static std::string Outcome(const char* refusal) { return refusal ? std::string("unreadable: ") + refusal : "read"; }

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: make-hostile-files DIR\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    int ok = 1;
    for (const hostile::HostilePattern& pattern : hostile::HostilePatterns()) {
        const std::string name = pattern.name + ".bmp";
        FILE* file = fopen((dir + name).c_str(), "wb");
        ok &= file != nullptr;
        if (!file) continue;
        size_t put = pattern.bytes.empty() ? 0 : fwrite(pattern.bytes.data(), 1, pattern.bytes.size(), file);
        ok &= fclose(file) == 0 && put == pattern.bytes.size();
        const char* outcome = pattern.ink.empty() ? "unreadable" : "read";
        printf("%s\tbytes\t%s\t%s\n", name.c_str(), outcome, outcome);
    }
    for (const hostile::HostileEntry& entry : hostile::HostileEntries()) {
        ok &= kit::MakeHostileEntry(dir, entry);
        const std::string on_windows = entry.listed_on_windows ? Outcome(entry.windows_refusal) : "not listed";
        printf("%s.bmp\t%s\t%s\t%s\n", entry.name.c_str(), FormName(entry.form), Outcome(entry.refusal).c_str(),
               on_windows.c_str());
    }
    if (!ok) fprintf(stderr, "make-hostile-files: cannot write into %s\n", argv[1]);
    return ok ? 0 : 1;
}
