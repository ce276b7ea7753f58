// Directory listings on Windows.
//
// A listing opened by pattern is the system's own find operation, in the system's order, with a
// long pattern handed over in its extended-length form so that trees of any depth are read whole.
// A listing below another is opened by its path: the directory is opened first as itself, not as
// what it may point to (FILE_FLAG_OPEN_REPARSE_POINT), refused when it is a reparse point (a
// junction or a symbolic link), and then listed through that very handle, so that a directory
// swapped for a link after its parent was listed is never entered. The handle does not share
// deletion: while a walk reads below a directory, nobody can rename it or put something else in
// its place, so the path that the next level is opened by still leads where the walk has been.
// Paths are bounded at 32,767 characters, which bounds the cost of opening by path.
//
// The program's record (Platform/FileFind.h) is included before the system's headers, whose macros
// of the same names would otherwise replace its constants; below them the names are the system's.
#include "Platform/FileFind.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ExtendedPathWin32.h"

namespace Kvetra::Platform {
namespace {

constexpr wchar_t kExtendedPrefix[] = L"\\\\?\\";
constexpr wchar_t kExtendedUncPrefix[] = L"\\\\?\\UNC\\";

// ERROR_STOPPED_ON_SYMLINK, which MinGW's headers lack: what the system says when an open stops
// at a link.
constexpr DWORD kStoppedOnLink = 681;

// A listing's first batch of records is small, since a walk keeps one listing per level of a
// deep tree; a directory that needs more batches gets larger ones.
constexpr std::size_t kFirstBatchBytes = 4 * 1024;
constexpr std::size_t kLaterBatchBytes = 64 * 1024;
constexpr std::size_t kNoRecord = std::numeric_limits<std::size_t>::max();

struct TListing {
    // The listing this one was opened below (null for one opened by pattern), and its name there
    // or, for one opened by pattern, the directory's path: how the path of a level below is made.
    TListing* Parent = nullptr;
    std::wstring Name;
    ::HANDLE Find = INVALID_HANDLE_VALUE;       // the system's find handle, opened by pattern
    ::HANDLE Directory = INVALID_HANDLE_VALUE;  // the directory, opened below another listing
    std::unique_ptr<std::uint64_t[]> Batch;     // records of the directory, 8-byte aligned
    std::size_t BatchBytes = 0;
    std::size_t NextRecord = kNoRecord;  // offset of the next record in Batch
    bool Ended = false;
    DWORD EndError = 0;  // why the listing ended early; 0 when it simply ended

    ~TListing() {
        if (Find != INVALID_HANDLE_VALUE) {
            ::FindClose(Find);
        }
        if (Directory != INVALID_HANDLE_VALUE) {
            ::CloseHandle(Directory);
        }
    }
};

void CopyRecord(const ::WIN32_FIND_DATAW& found, WIN32_FIND_DATAW* data) {
    static_assert(sizeof data->cFileName / sizeof data->cFileName[0] == MAX_PATH);
    data->dwFileAttributes = found.dwFileAttributes;
    data->nFileSizeHigh = found.nFileSizeHigh;
    data->nFileSizeLow = found.nFileSizeLow;
    data->dwLookupError = 0;
    std::copy(std::begin(found.cFileName), std::end(found.cFileName), data->cFileName);
}

// The path of the directory that a listing lists: its top listing's path and the names below it.
std::wstring PathOf(const TListing& listing) {
    std::vector<const TListing*> chain;
    for (const TListing* level = &listing; level != nullptr; level = level->Parent) {
        chain.push_back(level);
    }
    std::wstring path = chain.back()->Name;
    for (std::size_t i = chain.size() - 1; i-- > 0;) {
        path += L'\\';
        path += chain[i]->Name;
    }
    return path;
}

// Reads the next batch of a listing opened below another into its buffer. Returns false, marking
// the listing ended, when there is none.
bool ReadBatch(TListing& listing, bool first) {
    const std::size_t bytes = first ? kFirstBatchBytes : kLaterBatchBytes;
    if (listing.BatchBytes != bytes) {
        listing.Batch = std::make_unique<std::uint64_t[]>(bytes / sizeof(std::uint64_t));
        listing.BatchBytes = bytes;
    }
    if (::GetFileInformationByHandleEx(listing.Directory,
                                       first ? FileFullDirectoryRestartInfo : FileFullDirectoryInfo,
                                       listing.Batch.get(), static_cast<DWORD>(bytes)) == FALSE) {
        const DWORD error = ::GetLastError();
        listing.Ended = true;
        listing.EndError = error == ERROR_NO_MORE_FILES ? 0 : error;
        return false;
    }
    listing.NextRecord = 0;
    return true;
}

// Fills *data with the next record of a listing opened below another. Returns false, with the
// code for GetLastError, when none is left.
bool NextRecord(TListing& listing, WIN32_FIND_DATAW* data) {
    for (;;) {
        if (listing.NextRecord != kNoRecord) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(listing.Batch.get());
            const auto* record =
                reinterpret_cast<const FILE_FULL_DIR_INFO*>(bytes + listing.NextRecord);
            listing.NextRecord = record->NextEntryOffset == 0
                                     ? kNoRecord
                                     : listing.NextRecord + record->NextEntryOffset;
            const std::size_t length = record->FileNameLength / sizeof(wchar_t);
            if (length >= kFindNameCapacity) {
                continue;  // cannot happen: Windows names are at most 255 characters
            }
            data->dwFileAttributes = record->FileAttributes;
            const auto size = static_cast<std::uint64_t>(record->EndOfFile.QuadPart);
            data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
            data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
            data->dwLookupError = 0;
            std::copy(record->FileName, record->FileName + length, data->cFileName);
            data->cFileName[length] = L'\0';
            return true;
        }
        if (listing.Ended || !ReadBatch(listing, false)) {
            ::SetLastError(listing.EndError);
            return false;
        }
    }
}

// Closes what a listing that failed to open holds, then leaves error for GetLastError (closing
// could change it).
Platform::HANDLE Failed(std::unique_ptr<TListing>& listing, DWORD error) {
    listing.reset();
    ::SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

TListing* ListingOf(Platform::HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE || handle == nullptr ? nullptr
                                                               : static_cast<TListing*>(handle);
}

}  // namespace

std::wstring ExtendedLengthPath(const std::wstring& path) {
    if (path.size() < MAX_PATH || path.starts_with(kExtendedPrefix) ||
        path.starts_with(L"\\\\.\\")) {
        return path;
    }
    std::vector<wchar_t> full(path.size() + MAX_PATH);
    for (;;) {
        const DWORD length =
            ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) {
            return path;
        }
        if (length < full.size()) {
            const std::wstring absolute(full.data(), length);
            if (absolute.starts_with(L"\\\\")) {
                return kExtendedUncPrefix + absolute.substr(2);
            }
            return kExtendedPrefix + absolute;
        }
        full.resize(length);  // too small: length is the size it needs
    }
}

Platform::HANDLE FindFirstFileW(const wchar_t* pattern, WIN32_FIND_DATAW* data) {
    const std::wstring text(pattern);
    auto listing = std::make_unique<TListing>();
    // The directory part of the pattern, for the paths of the levels below.
    const std::size_t cut = text.find_last_of(L"\\/");
    listing->Name = cut == std::wstring::npos ? std::wstring(L".") : text.substr(0, cut);
    ::WIN32_FIND_DATAW found{};
    listing->Find = ::FindFirstFileW(ExtendedLengthPath(text).c_str(), &found);
    if (listing->Find == INVALID_HANDLE_VALUE) {
        // No entry matched: the directory was opened and is empty (only a drive's root can be).
        const DWORD error = ::GetLastError();
        return Failed(listing, error == ERROR_FILE_NOT_FOUND ? 0 : error);
    }
    CopyRecord(found, data);
    return listing.release();
}

Platform::HANDLE FindFirstFileBelowW(Platform::HANDLE parent, const wchar_t* name,
                                     WIN32_FIND_DATAW* data) {
    TListing* const above = ListingOf(parent);
    if (above == nullptr) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_HANDLE_VALUE;
    }
    auto listing = std::make_unique<TListing>();
    listing->Parent = above;
    listing->Name = name;
    listing->Directory = ::CreateFileW(
        ExtendedLengthPath(PathOf(*listing)).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    if (listing->Directory == INVALID_HANDLE_VALUE ||
        ::GetFileInformationByHandle(listing->Directory, &info) == FALSE) {
        return Failed(listing, ::GetLastError());
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return Failed(listing, kStoppedOnLink);
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return Failed(listing, ERROR_DIRECTORY);
    }
    if (!ReadBatch(*listing, true) || !NextRecord(*listing, data)) {
        return Failed(listing, listing->EndError);
    }
    return listing.release();
}

BOOL FindNextFileW(Platform::HANDLE handle, WIN32_FIND_DATAW* data) {
    TListing* const listing = ListingOf(handle);
    if (listing == nullptr) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (listing->Find == INVALID_HANDLE_VALUE) {
        return NextRecord(*listing, data) ? 1 : 0;
    }
    ::WIN32_FIND_DATAW found{};
    if (::FindNextFileW(listing->Find, &found) == FALSE) {
        if (::GetLastError() == ERROR_NO_MORE_FILES) {
            ::SetLastError(0);
        }
        return 0;
    }
    CopyRecord(found, data);
    return 1;
}

BOOL FindClose(Platform::HANDLE handle) {
    TListing* const listing = ListingOf(handle);
    if (listing == nullptr) {
        return 0;
    }
    delete listing;
    return 1;
}

// A listing holds its directory for as long as it is open: Windows sets no limit that would make
// letting go worth while.
BOOL FindReleaseDirectory(Platform::HANDLE handle) {
    return ListingOf(handle) != nullptr ? 1 : 0;
}

BOOL FindHoldDirectory(Platform::HANDLE handle) {
    if (ListingOf(handle) == nullptr) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return 1;
}

std::size_t FindHeldDirectoryLimit() {
    return std::numeric_limits<std::size_t>::max();
}

}  // namespace Kvetra::Platform
