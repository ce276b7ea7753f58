#include <shlwapi.h>
#include <windows.h>

#include "Platform/Paths.h"

namespace Kvetra::Platform {

const wchar_t kPathSeparator = L'\\';

bool PathIsDirectoryW(const std::wstring& path) {
    return !path.empty() && ::PathIsDirectoryW(path.c_str()) != FALSE;
}

std::string PathToListBytes(std::wstring_view path) {
    if (path.empty()) {
        return {};
    }
    const int size = static_cast<int>(path.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, path.data(), size, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) {
        ::WideCharToMultiByte(CP_UTF8, 0, path.data(), size, bytes.data(), length, nullptr,
                              nullptr);
    }
    return bytes;
}

}  // namespace Kvetra::Platform
