// The hostile entries of fuzz/hostile_patterns.h made in a folder as a POSIX
// system makes them: folders, FIFOs, symbolic links and sparse files. Shared
// by the native tests and tests/host/make_hostile_files.cpp. Header-only.
#pragma once

#include "fuzz/hostile_patterns.h"

#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

// Makes entry.name + ".bmp" in folder (which ends in '/'); 1 when made.
inline int MakeHostileEntry(const std::string& folder, const hostile::HostileEntry& entry)
{
    const std::string name = entry.name + ".bmp";
    const std::string path = folder + name;
    switch (entry.form) {
    case hostile::EntryForm::kFolder: return mkdir(path.c_str(), 0755) == 0;
    case hostile::EntryForm::kFifo: return mkfifo(path.c_str(), 0644) == 0;
    case hostile::EntryForm::kDanglingLink: return symlink(("absent-" + name).c_str(), path.c_str()) == 0;
    case hostile::EntryForm::kLinkLoop: return symlink(name.c_str(), path.c_str()) == 0;
    case hostile::EntryForm::kSparseFile: {
        int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file < 0) return 0;
        int made = (entry.head.empty() || write(file, entry.head.data(), entry.head.size()) ==
                                              static_cast<ssize_t>(entry.head.size())) &&
                   ftruncate(file, static_cast<off_t>(entry.size)) == 0;
        return close(file) == 0 && made;
    }
    }
    return 0;
}

}  // namespace kit
