// Writing the tools' files: whole files replaced in one step, and the pattern
// folder brought to hold exactly the shipped set.
#include "patterns/pattern_set.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

bool EndsInBmp(const std::string& name)
{
    // Without this check size() - 4 would wrap around for short names and substr would throw.
    if (name.size() < 4) return false;
    std::string ending = name.substr(name.size() - 4);
    // The cast to unsigned char matters: tolower is undefined for negative values, which plain
    // char can hold for non-ASCII bytes.
    for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ending == ".bmp";
}

// Removes the bitmap files of folder whose names are not in keep; other files
// and sub-folders stay.
int RemoveOtherBitmaps(const fs::path& folder, const std::set<std::string>& keep, std::string* error)
{
    std::error_code code;
    // Paths are gathered first and removed after the walk, so the folder does not change under the
    // iterator.
    std::vector<fs::path> stale;
    for (fs::directory_iterator entry(folder, code), end; !code && entry != end; entry.increment(code)) {
        std::string name = entry->path().filename().string();
        // The ending is matched in any case but the name exactly: "MESH1.BMP" counts as a bitmap,
        // is not in keep, and so goes.
        if (EndsInBmp(name) && keep.count(name) == 0 && entry->is_regular_file()) stale.push_back(entry->path());
    }
    if (code) {
        *error = "cannot list " + folder.string() + ": " + code.message();
        return 0;
    }
    // remove also returns false when the file is already gone; only a set code makes that a
    // failure.
    for (const fs::path& path : stale)
        if (!fs::remove(path, code) && code) {
            *error = "cannot remove " + path.string() + ": " + code.message();
            return 0;
        }
    return 1;
}

}  // namespace

int WriteFileReplacing(const std::string& path, const ByteVector& bytes, std::string* error)
{
    fs::path target(path);
    std::error_code code;
    // A bare file name such as "a.png" has an empty parent path, for which there is no folder to
    // create.
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), code);
        if (code) {
            *error = "cannot create " + target.parent_path().string() + ": " + code.message();
            return 0;
        }
    }
    fs::path temporary = target;
    // Appends to the full name, so "a.png" becomes "a.png.part" in the same folder, which keeps
    // the rename within one file system.
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing before the test flushes the buffer, so a late write error such as a full disk
        // still shows in the stream state.
        out.close();
        if (!out) {
            fs::remove(temporary, code);
            *error = "cannot write " + temporary.string();
            return 0;
        }
    }
    fs::rename(temporary, target, code);
    if (code) {
        *error = "cannot replace " + target.string() + ": " + code.message();
        fs::remove(temporary, code);
        return 0;
    }
    return 1;
}

int WritePatternSet(const std::string& folder, std::string* error)
{
    fs::path base(folder);
    std::error_code code;
    fs::create_directories(base, code);
    if (code) {
        *error = "cannot create " + base.string() + ": " + code.message();
        return 0;
    }

    std::set<std::string> names;
    for (int i = 0; i < kShippedPatternCount; ++i) names.insert(kShippedPatterns[i].file_name);
    // Removal comes before any writing, and files of the set stay until each is replaced. If a
    // later pattern fails, those already written remain.
    if (!RemoveOtherBitmaps(base, names, error)) return 0;

    for (int i = 0; i < kShippedPatternCount; ++i) {
        const ShippedPattern& pattern = kShippedPatterns[i];
        PatternImage image;
        pattern.draw(image);
        ByteVector file;
        if (!EncodeBmp(image, &file)) {
            *error = std::string("pattern ") + pattern.file_name + " cannot be stored as a bitmap";
            return 0;
        }
        if (!WriteFileReplacing((base / pattern.file_name).string(), file, error)) return 0;
    }
    return 1;
}
