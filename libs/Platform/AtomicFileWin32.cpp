#include "Platform/AtomicFile.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "Platform/ExtendedPathWin32.h"

namespace Kvetra::Platform {
namespace {

// The runtime's error numbers for the system's errors that writing a file can meet.
int ErrorNumber(DWORD error) {
    switch (error) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EACCES;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            return ENOENT;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        default:
            return EIO;
    }
}

}  // namespace

struct TAtomicFile::TNames {
    std::wstring Target;
    std::wstring Temporary;
};

TAtomicFile::TAtomicFile(const std::wstring& path) : Names(std::make_unique<TNames>()) {
    Names->Target = ExtendedLengthPath(path);
    Names->Temporary = ExtendedLengthPath(path + L".vantorel-" +
                                          std::to_wstring(::GetCurrentProcessId()) + L".tmp");
}

TAtomicFile::~TAtomicFile() = default;

int TAtomicFile::Replace(std::string_view content) const noexcept {
    const HANDLE file = ::CreateFileW(Names->Temporary.c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return ErrorNumber(::GetLastError());
    }
    int error = 0;
    while (!content.empty()) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1u << 20));
        DWORD written = 0;
        if (::WriteFile(file, content.data(), piece, &written, nullptr) == 0 || written == 0) {
            error = ErrorNumber(::GetLastError());
            break;
        }
        content.remove_prefix(written);
    }
    if (::CloseHandle(file) == 0 && error == 0) {
        error = ErrorNumber(::GetLastError());
    }
    if (error == 0 && ::MoveFileExW(Names->Temporary.c_str(), Names->Target.c_str(),
                                    MOVEFILE_REPLACE_EXISTING) == 0) {
        error = ErrorNumber(::GetLastError());
    }
    if (error != 0) {
        ::DeleteFileW(Names->Temporary.c_str());
    }
    return error;
}

int TAtomicFile::Remove() const noexcept {
    if (::DeleteFileW(Names->Target.c_str()) != 0) {
        return 0;
    }
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : ErrorNumber(error);
}

int TAtomicFile::Probe() const noexcept {
    const HANDLE file = ::CreateFileW(Names->Temporary.c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return ErrorNumber(::GetLastError());
    }
    ::CloseHandle(file);
    ::DeleteFileW(Names->Temporary.c_str());
    return 0;
}

}  // namespace Kvetra::Platform
