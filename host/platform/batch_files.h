// The files a batch works on, as the system sees them.
#pragma once

#include <string>
#include <vector>

// The entries of a folder given as the user wrote it ("" for the current
// one), in the system's order: its files (and links to files) and its
// sub-folders; hidden ones (natively a leading dot, on Windows the hidden
// attribute) and links to folders are left out, so that a walk of a tree
// never leaves it or comes round again. 0 with a message when the folder
// cannot be listed.
int ListFolder(const std::string& folder, std::vector<std::string>* files, std::vector<std::string>* folders);

// 1 when the path names a folder (or a link to one).
int IsFolderPath(const std::string& path);

// The path made absolute in the system's own spelling; as given when it
// cannot be.
std::string AbsolutePathOf(const std::string& path);
