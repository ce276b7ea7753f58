#include "Platform/InputFile.h"

#include <windows.h>

#include "Platform/ExtendedPathWin32.h"

namespace Kvetra::Platform {

int ReadWholeFile(const std::wstring& path, std::string& content) {
    content.clear();
    const HANDLE file = ::CreateFileW(ExtendedLengthPath(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return static_cast<int>(::GetLastError());
    }
    char buffer[1 << 16];
    int error = 0;
    for (;;) {
        DWORD read = 0;
        if (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) == 0) {
            error = static_cast<int>(::GetLastError());
            break;
        }
        if (read == 0) {
            break;
        }
        content.append(buffer, read);
    }
    ::CloseHandle(file);
    if (error != 0) {
        content.clear();
    }
    return error;
}

bool IsNoSuchFile(int error) {
    return error == ERROR_FILE_NOT_FOUND;
}

}  // namespace Kvetra::Platform
