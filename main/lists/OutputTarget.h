// The checks every file the program writes for other programs (a list, a catalog) passes before
// the long work, and the error a failed write of one raises.
#pragma once

#include <string>
#include <vector>

#include "Platform/OutputFile.h"

namespace Vantorel {

// Raises TAplThrowException when file (named path, as the user typed it) could not be written
// where it is (a directory, a missing folder, no permission), or would lie inside one of
// directories, the directories being read: a file written there would be read as an item, or
// change the size of one.
void CheckOutputTarget(const Kvetra::Platform::TOutputFile& file, const std::wstring& path,
                       const std::vector<std::wstring>& directories);

// Raises TAplThrowException saying that the file at path could not be written, and the system's
// reason for the error code.
[[noreturn]] void RaiseWriteError(const std::wstring& path, int error);

}  // namespace Vantorel
