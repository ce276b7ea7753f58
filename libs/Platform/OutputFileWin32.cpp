// Output files on Windows: what a path names is found by opening it. A device (NUL, CON) or a pipe
// is written in place, by the path as given, since its name means nothing as a folder's entry; a
// regular file reached through a symbolic link is replaced at the path the system gives for the
// open file.
#include "Platform/OutputFile.h"

#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <cstdint>

#include "Platform/ExtendedPathWin32.h"

namespace Kvetra::Platform {
namespace {

constexpr wchar_t kTemporaryMark[] = L".vantorel-";
constexpr wchar_t kTemporaryEnd[] = L".tmp";
constexpr std::size_t kRandomLetters = 12;
constexpr wchar_t kAlphabet[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// Code units in one component of a path.
constexpr std::size_t kNameLimit = 255;

std::size_t LastSeparator(const std::wstring& path) {
    return path.find_last_of(L"\\/");
}

std::wstring FolderOf(const std::wstring& path) {
    const std::size_t at = LastSeparator(path);
    if (at == std::wstring::npos) {
        return L".";
    }
    return path.substr(0, at == 0 || path[at - 1] == L':' ? at + 1 : at);
}

std::wstring NameOf(const std::wstring& path) {
    const std::size_t at = LastSeparator(path);
    return at == std::wstring::npos ? path : path.substr(at + 1);
}

// The path the system gives for an open file or folder, links followed; empty when it gives none.
std::wstring FinalPathOf(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length + 1);
    }
}

bool SameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION first{};
    BY_HANDLE_FILE_INFORMATION second{};
    return ::GetFileInformationByHandle(a, &first) != 0 &&
           ::GetFileInformationByHandle(b, &second) != 0 &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

// Whether the open file is the one standard output or standard error writes to.
bool IsStandardStreamFile(HANDLE file) {
    for (const DWORD stream : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        const HANDLE handle = ::GetStdHandle(stream);
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE &&
            ::GetFileType(handle) == FILE_TYPE_DISK && SameFile(handle, file)) {
            return true;
        }
    }
    return false;
}

// Whether the path names one of the devices that every folder seems to hold (NUL, CON, COM1...),
// with or without an extension, or a path in the device namespace (\\.\pipe\...).
bool IsDeviceName(const std::wstring& path) {
    if (path.rfind(L"\\\\.\\", 0) == 0) {
        return true;
    }
    std::wstring base = NameOf(path);
    base = base.substr(0, base.find(L'.'));
    while (!base.empty() && (base.back() == L' ' || base.back() == L':')) {
        base.pop_back();
    }
    for (wchar_t& c : base) {
        c = c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
    }
    if (base == L"CON" || base == L"PRN" || base == L"AUX" || base == L"NUL" || base == L"CONIN$" ||
        base == L"CONOUT$") {
        return true;
    }
    return base.size() == 4 && (base.rfind(L"COM", 0) == 0 || base.rfind(L"LPT", 0) == 0) &&
           base[3] >= L'1' && base[3] <= L'9';
}

HANDLE OpenToWrite(const std::wstring& path) {
    return ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

int WriteAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD piece = static_cast<DWORD>(bytes.size() < (1u << 20) ? bytes.size() : 1u << 20);
        DWORD written = 0;
        if (::WriteFile(file, bytes.data(), piece, &written, nullptr) == 0 || written == 0) {
            return static_cast<int>(::GetLastError());
        }
        bytes.remove_prefix(written);
    }
    return 0;
}

// Writes first, then second, into file and closes it: 0 or the first error.
int WriteAndClose(HANDLE file, std::string_view first, std::string_view second) {
    int error = WriteAll(file, first);
    if (error == 0) {
        error = WriteAll(file, second);
    }
    if (::CloseHandle(file) == 0 && error == 0) {
        error = static_cast<int>(::GetLastError());
    }
    return error;
}

std::uint64_t RandomSeed() {
    std::uint64_t seed = 0;
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&seed), sizeof seed,
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG)) ||
        seed == 0) {
        LARGE_INTEGER now{};
        ::QueryPerformanceCounter(&now);
        seed = static_cast<std::uint64_t>(now.QuadPart) ^
               (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 40) ^ 0x9E3779B97F4A7C15u;
    }
    return seed;
}

}  // namespace

struct TOutputFile::TState {
    TKind Kind = TKind::Replaced;
    std::wstring Final;      // as the file operations take it
    std::wstring Shown;      // the file written, as a user would name it
    std::wstring Temporary;  // the temporary's path; its random letters change for each write
    std::size_t RandomAt = 0;
    std::uint64_t Random = 0;
    bool Staged = false;
    std::string_view StagedFirst;
    std::string_view StagedSecond;

    void NewTemporaryName() noexcept {
        Random ^= Random >> 12;
        Random ^= Random << 25;
        Random ^= Random >> 27;
        std::uint64_t bits = Random * 0x2545F4914F6CDD1DULL;
        for (std::size_t k = 0; k < kRandomLetters; ++k) {
            Temporary[RandomAt + k] = kAlphabet[bits % (std::size(kAlphabet) - 1)];
            bits /= std::size(kAlphabet) - 1;
            if (bits == 0) {
                bits = Random;
            }
        }
    }

    HANDLE CreateTemporary() noexcept {
        HANDLE file = INVALID_HANDLE_VALUE;
        for (int attempt = 0; attempt < 16; ++attempt) {
            NewTemporaryName();
            file = ::CreateFileW(Temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
            const DWORD error = ::GetLastError();
            if (file != INVALID_HANDLE_VALUE ||
                (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)) {
                break;
            }
        }
        return file;
    }

    // Writes first, then second, into a new temporary: 0, or the error once it is removed.
    int WriteTemporary(std::string_view first, std::string_view second) noexcept {
        const HANDLE file = CreateTemporary();
        if (file == INVALID_HANDLE_VALUE) {
            return static_cast<int>(::GetLastError());
        }
        const int error = WriteAndClose(file, first, second);
        if (error != 0) {
            ::DeleteFileW(Temporary.c_str());
        }
        return error;
    }
};

TOutputFile::TOutputFile(const std::wstring& path) : State(std::make_unique<TState>()) {
    const std::wstring extended = ExtendedLengthPath(path);
    State->Final = extended;
    State->Shown = path;
    const DWORD attributes = ::GetFileAttributesW(extended.c_str());
    if (IsDeviceName(path)) {
        State->Kind = TKind::InPlace;
        State->Final = path;
    } else if (attributes != INVALID_FILE_ATTRIBUTES &&
               (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        State->Kind = TKind::Directory;
    } else {
        const HANDLE file = ::CreateFileW(extended.c_str(), GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            const DWORD type = ::GetFileType(file);
            if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE || IsStandardStreamFile(file)) {
                State->Kind = TKind::InPlace;
            } else if (attributes != INVALID_FILE_ATTRIBUTES &&
                       (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
                const std::wstring final = FinalPathOf(file);
                if (!final.empty()) {
                    State->Final = final;
                    State->Shown = final.rfind(L"\\\\?\\", 0) == 0 ? final.substr(4) : final;
                }
            }
            ::CloseHandle(file);
        }
    }

    std::wstring stem = NameOf(State->Final);
    const std::size_t added =
        std::size(kTemporaryMark) - 1 + kRandomLetters + std::size(kTemporaryEnd) - 1;
    if (stem.size() > kNameLimit - added) {
        std::size_t cut = kNameLimit - added;
        if (cut > 0 && stem[cut] >= 0xDC00 && stem[cut] <= 0xDFFF) {
            --cut;  // not between the two halves of a surrogate pair
        }
        stem.resize(cut);
    }
    const std::wstring folder = FolderOf(State->Final);
    State->Temporary = folder + (folder.back() == L'\\' ? L"" : L"\\") + stem + kTemporaryMark;
    State->RandomAt = State->Temporary.size();
    State->Temporary.append(kRandomLetters, L'x');
    State->Temporary += kTemporaryEnd;
    State->Random = RandomSeed();
}

TOutputFile::~TOutputFile() {
    Discard();  // a temporary that was never published goes
}

TOutputFile::TKind TOutputFile::Kind() const {
    return State->Kind;
}

bool TOutputFile::Exists() const {
    return ::GetFileAttributesW(State->Final.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring TOutputFile::FinalPath() const {
    return State->Shown;
}

std::wstring TOutputFile::FinalFolder() const {
    return FolderOf(State->Shown);
}

int TOutputFile::Probe() const noexcept {
    switch (State->Kind) {
        case TKind::Directory:
            return ERROR_DIRECTORY;
        case TKind::InPlace: {
            const HANDLE file = OpenToWrite(State->Final);
            if (file == INVALID_HANDLE_VALUE) {
                return static_cast<int>(::GetLastError());
            }
            ::CloseHandle(file);
            return 0;
        }
        case TKind::Replaced:
            break;
    }
    const HANDLE file = State->CreateTemporary();
    if (file == INVALID_HANDLE_VALUE) {
        return static_cast<int>(::GetLastError());
    }
    ::CloseHandle(file);
    ::DeleteFileW(State->Temporary.c_str());
    return 0;
}

int TOutputFile::Write(std::string_view first, std::string_view second,
                       bool /*mayWait*/) const noexcept {
    if (State->Kind == TKind::Directory) {
        return ERROR_DIRECTORY;
    }
    if (State->Kind == TKind::InPlace) {
        const HANDLE file = OpenToWrite(State->Final);
        if (file == INVALID_HANDLE_VALUE) {
            return static_cast<int>(::GetLastError());
        }
        if (::GetFileType(file) == FILE_TYPE_DISK) {
            ::SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_END);  // after what is there
        }
        return WriteAndClose(file, first, second);
    }
    const int error = State->WriteTemporary(first, second);
    if (error == 0 && ::MoveFileExW(State->Temporary.c_str(), State->Final.c_str(),
                                    MOVEFILE_REPLACE_EXISTING) == 0) {
        const int moveError = static_cast<int>(::GetLastError());
        ::DeleteFileW(State->Temporary.c_str());
        return moveError;
    }
    return error;
}

int TOutputFile::Stage(std::string_view first, std::string_view second) noexcept {
    Discard();
    if (State->Kind == TKind::Directory) {
        return ERROR_DIRECTORY;
    }
    if (State->Kind == TKind::InPlace) {
        State->StagedFirst = first;
        State->StagedSecond = second;
        State->Staged = true;
        return 0;
    }
    if (const int error = State->WriteTemporary(first, second); error != 0) {
        return error;
    }
    State->Staged = true;
    return 0;
}

int TOutputFile::Publish() noexcept {
    if (!State->Staged) {
        return 0;
    }
    State->Staged = false;
    if (State->Kind == TKind::InPlace) {
        return Write(State->StagedFirst, State->StagedSecond, false);
    }
    if (::MoveFileExW(State->Temporary.c_str(), State->Final.c_str(), MOVEFILE_REPLACE_EXISTING) ==
        0) {
        const int error = static_cast<int>(::GetLastError());
        ::DeleteFileW(State->Temporary.c_str());
        return error;
    }
    return 0;
}

void TOutputFile::Discard() noexcept {
    if (State->Staged && State->Kind == TKind::Replaced) {
        ::DeleteFileW(State->Temporary.c_str());
    }
    State->Staged = false;
}

int TOutputFile::Remove() const noexcept {
    if (State->Kind != TKind::Replaced || ::DeleteFileW(State->Final.c_str()) != 0) {
        return 0;
    }
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : static_cast<int>(error);
}

}  // namespace Kvetra::Platform
