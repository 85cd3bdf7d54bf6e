// The files a batch works on, as the system sees them.
#pragma once

#include <string>
#include <vector>

// The files of a folder given as the user wrote it ("" for the current one):
// neither sub-folders nor hidden files, in the system's order. 0 with a
// message when the folder cannot be listed.
int ListFolderFiles(const std::string& folder, std::vector<std::string>* names);

// The path made absolute in the system's own spelling; as given when it
// cannot be.
std::string AbsolutePathOf(const std::string& path);

