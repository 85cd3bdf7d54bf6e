// File names and paths as text: the parts of a path, and comparison with
// letter case not counting, as the Windows file system compares names.
#pragma once

#include <string>

// The separator zqhost puts between a folder and a name, the slashes that
// may end a folder, and the current folder as a folder part.
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
constexpr char kFolderSlashes[] = "\\/";
constexpr char kCurrentFolder[] = ".\\";
#else
constexpr char kPathSeparator = '/';
constexpr char kFolderSlashes[] = "/";
constexpr char kCurrentFolder[] = "./";
#endif

// 1 for the characters that end a folder part: on Windows both slashes and
// the colon of a drive ("C:name"); natively the slash alone, a backslash or a
// colon being an ordinary character of a Linux file name.
int IsPathSeparator(char c);

// The file name part of path: what follows its last separator.
const char* FileNameOf(const char* path);

// The extension of the file name part, from its last dot ("a.b.png" gives
// ".png"); the end of the text when there is none. A leading dot (".png")
// starts a name, not an extension.
const char* ExtensionOf(const char* path);

// 1 for "-", which stands for standard input as an input and standard output
// as an output, as command-line tools have it (a file of that name is "./-").
int IsStandardStream(const char* path);

// Letters A-Z and a-z compare equal; every other byte only to itself (the
// ANSI code page's other letters are left as they are).
char FoldCase(char c);
int EqualIgnoringCase(const char* a, const char* b);
// <0, 0 or >0 as a sorts before, with or after b.
int CompareIgnoringCase(const std::string& a, const std::string& b);
