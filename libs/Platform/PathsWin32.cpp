#include <shlwapi.h>
#include <windows.h>

#include <cstdint>

#include "Platform/Paths.h"

#include "Platform/ExtendedPathWin32.h"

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

std::size_t ListByteCount(std::wstring_view name) {
    // UTF-8 of UTF-16: a surrogate pair is four bytes; a lone surrogate becomes U+FFFD, three.
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<std::uint32_t>(name[i]);
        if (c < 0x80) {
            bytes += 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 &&
                   name[i + 1] <= 0xDFFF) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

std::wstring ListBytesToPath(std::string_view bytes) {
    if (bytes.empty()) {
        return {};
    }
    const int size = static_cast<int>(bytes.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, nullptr, 0);
    std::wstring path(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) {
        ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), size, path.data(), length);
    }
    return path;
}

std::wstring ComparablePath(const std::wstring& path) {
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) {
            full = path;
            break;
        }
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length);
    }
    while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) {
        full.pop_back();
    }
    if (!full.empty()) {
        ::CharUpperBuffW(full.data(), static_cast<DWORD>(full.size()));
    }
    return full;
}

namespace {

// The path the system gives for the folder, links followed, without a final backslash; empty when
// the folder cannot be opened.
std::wstring RealFolderPath(const std::wstring& folder) {
    const HANDLE handle =
        ::CreateFileW(ExtendedLengthPath(folder).c_str(), 0,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return {};
    }
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = 0;
    for (;;) {
        length = ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0 || length < path.size()) {
            break;
        }
        path.resize(length + 1);
    }
    ::CloseHandle(handle);
    path.resize(length);
    while (!path.empty() && path.back() == L'\\') {
        path.pop_back();
    }
    return path;
}

}  // namespace

bool FolderIsWithin(const std::wstring& folder, const std::wstring& directory) {
    const std::wstring inner = RealFolderPath(folder);
    const std::wstring outer = RealFolderPath(directory);
    if (inner.empty() || outer.empty() || inner.size() < outer.size()) {
        return false;
    }
    // Names are compared without regard to letter case, as the file system does.
    return ::CompareStringOrdinal(inner.data(), static_cast<int>(outer.size()), outer.data(),
                                  static_cast<int>(outer.size()), TRUE) == CSTR_EQUAL &&
           (inner.size() == outer.size() || inner[outer.size()] == L'\\');
}

}  // namespace Kvetra::Platform
