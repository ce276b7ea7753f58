// Why an operation of the platform layer failed: the system's error code and its own text for it.
#pragma once

#include <cstdint>
#include <string>

namespace Kvetra::Platform {

using DWORD = std::uint32_t;

// The code that the last failing operation of the platform layer left on this thread (each thread
// has its own): an errno value on POSIX systems, a system error code on Windows; 0 for none.
DWORD GetLastError();

// Sets the code that GetLastError gives on this thread.
void SetLastError(DWORD code);

// The system's own description of a code, without a final line break: strerror's text on POSIX
// systems, the system's message (in the user's language) on Windows. Safe to call from several
// threads at once.
std::wstring SystemErrorText(DWORD code);

}  // namespace Kvetra::Platform
