#include <cstring>

#include "Platform/NativeNames.h"
#include "Platform/SystemError.h"

namespace Kvetra::Platform {
namespace {

thread_local DWORD g_LastError = 0;

// strerror_r comes in two forms: the GNU one returns the text, the XSI one fills the buffer.
[[maybe_unused]] const char* TextOf(const char* result, const char*) {
    return result;
}
[[maybe_unused]] const char* TextOf(int result, const char* buffer) {
    return result == 0 ? buffer : "Unknown error";
}

}  // namespace

DWORD GetLastError() {
    return g_LastError;
}

void SetLastError(DWORD code) {
    g_LastError = code;
}

std::wstring SystemErrorText(DWORD code) {
    char buffer[256] = {};
    return NativeToWide(
        TextOf(::strerror_r(static_cast<int>(code), buffer, sizeof buffer), buffer));
}

}  // namespace Kvetra::Platform
