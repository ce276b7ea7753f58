// Reading a file that the user names as input (a list of an earlier run, a catalog).
#pragma once

#include <string>

namespace Kvetra::Platform {

// Reads the whole file at path into content. Returns 0, or the system's error code (errno, or
// GetLastError's on Windows) when it cannot be read; content is then empty.
int ReadWholeFile(const std::wstring& path, std::string& content);

// Whether an error code of ReadWholeFile says that there is no such file.
bool IsNoSuchFile(int error);

}  // namespace Kvetra::Platform
