// The few platform services that the platform-free parts need: memory blocks,
// files, the directory search, the wait cursor and the host's progress window.
// platform/win32 implements them with the Windows calls, platform/posix for the
// native build. Paths use the system's separator: a backslash on Windows, '/'
// natively (module_dir, settings_dir and kPatternFolder alike).
#pragma once

#include <cstddef>
#include <cstdint>

// Zero-filled memory block, locked for its whole life. 0 bytes or no memory
// gives no block.
void* AllocBlock(size_t bytes);
// Gives a block back through the pointer by which it is used; nothing for null.
void FreeBlock(void* block);

using FileHandle = intptr_t;
constexpr FileHandle kNoFile = -1;

// Bitmap files: opened for sequential reading, others may read meanwhile.
// Only a regular file is opened: a folder, a device, a pipe or a socket of
// that name is no bitmap file, and natively the open never waits (as it would
// for a FIFO without a writer).
FileHandle OpenBitmapFile(const char* path);
// OpenBitmapFile that, when it gives kNoFile, says why in *why: kNoSuchFile
// when nothing is there by that name, else a short English phrase ("not a
// regular file: it is a FIFO", "it is a link to nothing").
FileHandle OpenBitmapFileTellingWhy(const char* path, const char** why);
inline constexpr char kNoSuchFile[] = "there is no file by that name";
// Reads up to `bytes`; gives the count read (0 at the end or on failure).
uint32_t ReadBitmapFile(FileHandle file, void* buffer, uint32_t bytes);
// Size in bytes, or -1 when it cannot be told.
int64_t BitmapFileSize(FileHandle file);
void CloseBitmapFile(FileHandle file);

// 1 when name is a plain file name, one the plug-in may join to its pattern
// folder: not empty, without a folder part (no '/' natively; no '\\', '/' or
// drive colon on Windows, the text walked by characters of the ANSI code
// page) and not a name of a folder ("." and ".."; on Windows also any name of
// dots and spaces alone, which the system reads as one of those).
int IsPlainFileName(const char* name);

// Record files (settings, custom colours): an existing file opened for reading,
// with others kept from writing it when deny_write is 1; natively, as bitmap
// files, a regular file only, opened without waiting.
FileHandle OpenRecordFile(const char* path, int deny_write);
uint32_t ReadRecordFile(FileHandle file, void* buffer, uint32_t bytes);
void CloseRecordFile(FileHandle file);
// Replaces the file's content with `bytes` bytes of `data`, or leaves the old
// file exactly as it was: the data goes to a new file beside it, which takes
// the old one's place only after a complete write. 1 on success, 0 on failure.
int ReplaceRecordFile(const char* path, const void* data, uint32_t bytes);

// Directory search over a pattern such as "folder\*.bmp" (natively
// "folder/*.bmp"), letter case not counting; natively the names come sorted
// without regard to case, as Windows' own file systems list a folder.
// FindFirstName gives a search handle and the first name, or null when
// nothing matches; FindNextName gives 1 and the next name, 0 at the end.
// Names are NUL-terminated, without the folder, at most 259 characters.
constexpr size_t kFoundNameSize = 260;
void* FindFirstName(const char* pattern, char (&name)[kFoundNameSize]);
int FindNextName(void* search, char (&name)[kFoundNameSize]);
void EndFind(void* search);

// Shows the system's wait cursor and raises the cursor's display count; gives
// what EndWaitCursor needs to restore the cursor as it was.
void* BeginWaitCursor();
void EndWaitCursor(void* previous_cursor);

// Sends a message to the host window and returns once the host handled it.
// Natively the window is a ZqMeshProgress record (include/zq_mesh.h) or null.
void SendHostMessage(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam);

// The lock around the module-wide settings record and what is read through
// it, for a host that calls FilterProc on several threads at once: each run
// loads the settings and its pattern under it and then works on its own
// copies. Needs no set-up (the module has no start-up code to make one).
void LockModuleRecords();
void UnlockModuleRecords();
