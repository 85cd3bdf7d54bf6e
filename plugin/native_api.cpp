// The native interface for hosts (include/zq_mesh.h): the filter run with the
// pattern and colour given to the call, over RunMesh, which FilterProc runs
// through too. Nothing here reads or writes module-wide state but module_dir,
// which is set once when the library is loaded.
#include "include/zq_mesh.h"

#include "pattern/convert.h"
#include "pattern/dib.h"
#include "pattern/library.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "plugin/ink_rows.h"
#include "plugin/mesh_run.h"
#include "plugin/pattern_folder.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

// Owns its dib: LoadMeshPattern fills the three fields together, and zq_mesh_pattern_free releases
// the dib before the struct. zq_mesh_run keeps one on the stack and frees just the dib.
struct ZqMeshPattern {
    PackedDib* dib;  // 24 bits
    int32_t width;
    int32_t height;
};

extern "C" const char* zq_mesh_status_text(ZqMeshStatus status)
{
    switch (status) {
    case ZQ_MESH_DONE: return "the run is done";
    case ZQ_MESH_CANCELLED: return "the run was cancelled";
    case ZQ_MESH_NO_PATTERN: return "the pattern cannot be found";
    case ZQ_MESH_UNREADABLE_PATTERN: return "the pattern cannot be read";
    case ZQ_MESH_IMAGE_TOO_LARGE: return "the image is too large";
    case ZQ_MESH_NO_MEMORY: return "there is not enough memory";
    case ZQ_MESH_INVALID_ARGUMENT: return "an argument is missing or out of range";
    }
    return "unknown status";
}

// Hands the status back so that a caller can refuse in one return statement. The host may pass a
// null reason, and a null why falls back to the standard text of the status.
static ZqMeshStatus Refuse(ZqMeshStatus status, const char* why, const char** reason)
{
    if (reason) *reason = why ? why : zq_mesh_status_text(status);
    return status;
}

// The file a pattern text names: a name in the library's folder, or a path.
static ZqMeshStatus PatternFile(const char* pattern, char (&library_path)[kPathSize], const char** file,
                                const char** reason)
{
    // A slash makes the text a path, used as it stands: "mesh1.bmp" is sought in the library's
    // folder, "./mesh1.bmp" in the current one.
    if (strchr(pattern, '/')) {
        *file = pattern;
        return ZQ_MESH_DONE;
    }
    // "." and ".." would name the folder itself or the one above it.
    if (!IsPlainFileName(pattern))
        return Refuse(ZQ_MESH_NO_PATTERN, "the name is a folder's ('.' or '..'), not a file's", reason);
    if (!PatternFolderPath(library_path, pattern))
        return Refuse(ZQ_MESH_NO_PATTERN, "the pattern's path is longer than 255 characters", reason);
    *file = library_path;
    return ZQ_MESH_DONE;
}

// On success, loaded owns a 24-bit dib that the caller must free; on failure it is left untouched
// and there is nothing to free.
static ZqMeshStatus LoadMeshPattern(const char* pattern, ZqMeshPattern& loaded, const char** reason)
{
    if (!pattern || !pattern[0]) return Refuse(ZQ_MESH_INVALID_ARGUMENT, "no pattern is named", reason);
    // file may point into this buffer, so the buffer has to live until the last use of file below.
    char library_path[kPathSize];
    const char* file = nullptr;
    ZqMeshStatus status = PatternFile(pattern, library_path, &file, reason);
    if (status != ZQ_MESH_DONE) return status;
    const char* why = nullptr;
    PackedDib* dib = LoadPackedDibTellingWhy(file, &why);
    if (!dib) {
        // A file that is not there (a link to nothing included) is told apart
        // from one that is there but cannot be read as a pattern.
        struct stat facts;
        // errno means something only after stat has failed, hence the order of the tests. ENOTDIR
        // arises when a folder part of the path is really a file.
        const int missing = stat(file, &facts) != 0 && (errno == ENOENT || errno == ENOTDIR);
        return Refuse(missing ? ZQ_MESH_NO_PATTERN : ZQ_MESH_UNREADABLE_PATTERN, why, reason);
    }
    if (NeedsConversion(dib)) {
        // The conversion gives a separate block, so the source is freed whether or not it
        // succeeded.
        PackedDib* converted = ConvertTo24Bit(dib);
        FreeBlock(dib);
        if (!converted) return Refuse(ZQ_MESH_NO_MEMORY, nullptr, reason);
        dib = converted;
    }
    uint32_t bits_per_pixel = 0;
    GetDibInfo(dib, &loaded.width, &loaded.height, &bits_per_pixel);
    loaded.dib = dib;
    return ZQ_MESH_DONE;
}

// The host's job as the run's callbacks see it.
static int ReadJobRow(void* context, int32_t row, uint8_t* pixels, int32_t width)
{
    auto* job = static_cast<const ZqMeshJob*>(context);
    return job->read_row(job->context, row, pixels, width) != 0;
}

static int WriteJobRow(void* context, int32_t row, uint8_t* pixels, int32_t width)
{
    auto* job = static_cast<const ZqMeshJob*>(context);
    return job->write_row(job->context, row, pixels, width) != 0;
}

static void ReportJobProgress(void* context, int32_t rows_done, int32_t height)
{
    auto* job = static_cast<const ZqMeshJob*>(context);
    // Rounds down: 1 row of 3 gives 33. The first test also keeps a height of 0 away from the
    // division, and the 64-bit product holds for tall images, where 30,000,000 rows times 100
    // would pass the 32-bit limit.
    int32_t percent = rows_done >= height ? 100 : static_cast<int32_t>(static_cast<int64_t>(rows_done) * 100 / height);
    job->progress(job->context, percent);
}

static ZqMeshStatus StatusOf(MeshRunResult result)
{
    switch (result) {
    case kMeshRunDone: return ZQ_MESH_DONE;
    case kMeshRunStopped: return ZQ_MESH_CANCELLED;
    case kMeshRunTooLarge: return ZQ_MESH_IMAGE_TOO_LARGE;
    case kMeshRunNoMemory: return ZQ_MESH_NO_MEMORY;
    }
    // Reached only by a value outside the cases above.
    return ZQ_MESH_NO_MEMORY;
}

extern "C" ZqMeshStatus zq_mesh_run(const ZqMeshJob* job, const char** reason)
{
    // A width or height of 0 is accepted here; only negative sizes are refused. The progress
    // callback is optional, unlike the two row callbacks.
    if (!job || !job->read_row || !job->write_row || job->width < 0 || job->height < 0)
        return Refuse(ZQ_MESH_INVALID_ARGUMENT, nullptr, reason);
    ZqMeshPattern pattern = {};
    ZqMeshStatus status = LoadMeshPattern(job->pattern, pattern, reason);
    if (status != ZQ_MESH_DONE) return status;
    // Blue first, the byte order of a 24-bit dib pixel.
    const uint8_t fill[3] = {job->blue, job->green, job->red};
    // The const_cast only fits the context's type: the callbacks above turn it back into a const
    // job before using it.
    MeshRows rows = {job->width, job->height, ReadJobRow, WriteJobRow, job->progress ? ReportJobProgress : nullptr,
                     const_cast<ZqMeshJob*>(job)};
    status = StatusOf(RunMesh(MeshPattern{pattern.dib, pattern.width, pattern.height}, fill, rows));
    // Freed before the status is looked at, so a cancelled or failed run releases the pattern too.
    FreeBlock(pattern.dib);
    // Called just to fill in reason; the status is returned below.
    if (status != ZQ_MESH_DONE) Refuse(status, nullptr, reason);
    return status;
}

extern "C" ZqMeshStatus zq_mesh_pattern_load(const char* pattern, ZqMeshPattern** loaded, const char** reason)
{
    if (!loaded) return Refuse(ZQ_MESH_INVALID_ARGUMENT, nullptr, reason);
    *loaded = nullptr;
    // Loaded into a local first, so the host's pointer stays null if anything fails.
    ZqMeshPattern read = {};
    ZqMeshStatus status = LoadMeshPattern(pattern, read, reason);
    if (status != ZQ_MESH_DONE) return status;
    *loaded = static_cast<ZqMeshPattern*>(AllocBlock(sizeof(ZqMeshPattern)));
    if (!*loaded) {
        FreeBlock(read.dib);
        return Refuse(ZQ_MESH_NO_MEMORY, nullptr, reason);
    }
    **loaded = read;
    return ZQ_MESH_DONE;
}

extern "C" void zq_mesh_pattern_size(const ZqMeshPattern* pattern, int32_t* width, int32_t* height)
{
    *width = pattern->width;
    *height = pattern->height;
}

extern "C" void zq_mesh_pattern_ink_row(const ZqMeshPattern* pattern, int32_t row, uint8_t* ink)
{
    // The remainder takes the sign of row, so negative rows need the correction to tile upwards
    // without a break: with height 8, row -1 gives -1, then 7.
    int32_t pattern_row = row % pattern->height;
    if (pattern_row < 0) pattern_row += pattern->height;
    // The stored row (top-down index) is read in place, without a copy.
    const int64_t stride = StrideOf(24, pattern->width);
    // Rows are stored bottom-up right after the header: with height 8, row 0 from the top is
    // stored row 7.
    const uint8_t* pixels = pattern->dib + kInfoHeaderSize +
                            static_cast<size_t>(stride) * static_cast<size_t>(pattern->height - 1 - pattern_row);
    // Writes one byte per pattern column, so ink must have room for width bytes.
    for (int32_t x = 0; x < pattern->width; ++x) ink[x] = static_cast<uint8_t>(IsInkPixel(pixels + 3 * static_cast<size_t>(x)));
}

extern "C" void zq_mesh_pattern_free(ZqMeshPattern* pattern)
{
    if (!pattern) return;
    FreeBlock(pattern->dib);
    FreeBlock(pattern);
}

// Gives the number of names passed on, or 0 when the folder is unknown or nothing matches. With a
// null take it only counts.
extern "C" int32_t zq_mesh_pattern_names(ZqMeshTakeName take, void* context)
{
    char search_text[kPathSize];
    if (!PatternFolderPath(search_text, "*.bmp")) return 0;
    char name[kFoundNameSize];
    void* search = FindFirstName(search_text, name);
    if (!search) return 0;
    int32_t count = 0;
    int more = 1;
    // Names passed over do not count towards kMaxPatterns. name holds an unhandled find at the top
    // of each turn, the first one coming from FindFirstName.
    while (more && count < kMaxPatterns) {
        // As the dialog's library: a name too long for its slot is passed over.
        if (strnlen(name, kFoundNameSize) < static_cast<size_t>(kPatternSlotSize)) {
            if (take) take(context, name);
            ++count;
        }
        more = FindNextName(search, name);
    }
    EndFind(search);
    return count;
}
