// What the system says about a file by its name.
#pragma once

// 1 when a file or folder of that name exists.
int PathExists(const char* path);

// 1 when path is an existing file that may not be written: read-only on
// Windows, without any write permission bit natively (whoever runs zqhost).
int IsReadOnlyFile(const char* path);
