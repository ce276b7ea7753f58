#include "Platform/AtomicFile.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "Platform/ExtendedPathWin32.h"

namespace Kvetra::Platform {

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
        return static_cast<int>(::GetLastError());
    }
    int error = 0;
    while (!content.empty()) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1u << 20));
        DWORD written = 0;
        if (::WriteFile(file, content.data(), piece, &written, nullptr) == 0 || written == 0) {
            error = static_cast<int>(::GetLastError());
            break;
        }
        content.remove_prefix(written);
    }
    if (::CloseHandle(file) == 0 && error == 0) {
        error = static_cast<int>(::GetLastError());
    }
    if (error == 0 && ::MoveFileExW(Names->Temporary.c_str(), Names->Target.c_str(),
                                    MOVEFILE_REPLACE_EXISTING) == 0) {
        error = static_cast<int>(::GetLastError());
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
    return error == ERROR_FILE_NOT_FOUND ? 0 : static_cast<int>(error);
}

int TAtomicFile::Probe() const noexcept {
    const HANDLE file = ::CreateFileW(Names->Temporary.c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return static_cast<int>(::GetLastError());
    }
    ::CloseHandle(file);
    ::DeleteFileW(Names->Temporary.c_str());
    return 0;
}

}  // namespace Kvetra::Platform
