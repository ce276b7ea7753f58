// The walk keeps one level per directory on its current path, each with its open listing, and one
// record: the next entry of the deepest listing, read but not yet stepped over (a listing's first
// entry comes with its opening, so the record of a directory just entered waits for the next
// step). A step reads that entry: a directory to enter is opened below the deepest listing and
// becomes the new deepest level; another entry is handed out. A listing that has ended is closed
// at once, and its level is left on the following step, so that the path still names the
// directory of the last entry handed out while the caller reads it. A listing ends only when it
// is the deepest, so every level above the deepest one is still open and can be held again.
#include "FileSystem/FileFinder.h"

#include <algorithm>
#include <bit>

#include "Platform/Paths.h"
#include "Platform/SystemError.h"

namespace Kvetra {
namespace {

using Platform::INVALID_HANDLE_VALUE;

bool IsSeparator(wchar_t c) {
    return c == Platform::kPathSeparator || c == L'/';
}

// What follows the last separator of a path, separators at its end aside.
std::wstring_view LastComponent(std::wstring_view path) {
    std::size_t end = path.size();
    while (end > 0 && IsSeparator(path[end - 1])) {
        --end;
    }
    std::size_t begin = end;
    while (begin > 0 && !IsSeparator(path[begin - 1])) {
        --begin;
    }
    return path.substr(begin, end - begin);
}

}  // namespace

bool IsDotOrDotDot(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

TFileFinder::~TFileFinder() {
    Close();
}

void TFileFinder::Begin(bool enterSubdirectories) {
    Close();
    EnterSubdirectories = enterSubdirectories;
    HeldLimit = std::max<std::size_t>(Platform::FindHeldDirectoryLimit(), 2);
    StartPending = true;
    Levels.reserve(8);
    Held.reserve(8);
    // Room to rank the held levels, made before a listing is open (Windows sets no limit, and
    // never ranks).
    Ranking.reserve(std::min<std::size_t>(HeldLimit, 4096) + 1);
}

void TFileFinder::Start(const std::wstring& path, bool enterSubdirectories) {
    Begin(enterSubdirectories);
    DirectoryPath = path;
    NameBuffer = LastComponent(path);
    std::wstring pattern = path;
    if (!pattern.empty() && !IsSeparator(pattern.back())) {
        pattern += Platform::kPathSeparator;
    }
    pattern += L'*';
    const Platform::HANDLE handle = Platform::FindFirstFileW(pattern.c_str(), &Record);
    FailureCode = handle == INVALID_HANDLE_VALUE ? Platform::GetLastError() : 0;
    PushLevel(handle, DirectoryPath.size());
}

void TFileFinder::StartBelow(Platform::HANDLE parent, const std::wstring& parentPath,
                             std::wstring_view name, bool enterSubdirectories) {
    Begin(enterSubdirectories);
    NameBuffer = name;
    DirectoryPath.reserve(parentPath.size() + 1 + name.size());
    DirectoryPath = parentPath;
    DirectoryPath += Platform::kPathSeparator;
    DirectoryPath += name;
    const Platform::HANDLE handle =
        Platform::FindFirstFileBelowW(parent, NameBuffer.c_str(), &Record);
    FailureCode = handle == INVALID_HANDLE_VALUE ? Platform::GetLastError() : 0;
    PushLevel(handle, DirectoryPath.size());
}

// Room for the level and its place among the held ones has been made by the caller, so nothing
// here can fail and leave the listing unowned.
void TFileFinder::PushLevel(Platform::HANDLE handle, std::size_t addedLength) {
    const bool opened = handle != INVALID_HANDLE_VALUE;
    Levels.push_back(TLevel{handle, addedLength, opened});
    HaveRecord = opened;
    // A directory that opened empty has nothing to report; one that failed to open does.
    FailurePending = !opened && FailureCode != 0;
    if (opened) {
        Held.push_back(Levels.size() - 1);
        if (Held.size() > HeldLimit) {
            ReleaseSome();
        }
    }
}

TFileFinder::TStep TFileFinder::Next() {
    if (StartPending) {
        StartPending = false;
        CurrentName = NameBuffer;
        return TStep::EnterDirectory;
    }
    if (FailurePending) {
        FailurePending = false;
        FailureIsEntry = false;
        return TStep::CannotRead;
    }
    while (!Levels.empty()) {
        if (!HaveRecord) {
            const TLevel& top = Levels.back();
            if (top.Handle == INVALID_HANDLE_VALUE) {
                DirectoryPath.resize(DirectoryPath.size() - top.AddedLength);
                Levels.pop_back();
                CurrentName = {};
                return TStep::LeaveDirectory;
            }
            if (Platform::FindNextFileW(top.Handle, &Record) == 0) {
                const Platform::DWORD error = Platform::GetLastError();
                CloseTop();
                if (error != 0) {
                    FailureCode = error;
                    FailureIsEntry = false;
                    CurrentName = {};
                    return TStep::CannotRead;
                }
                continue;
            }
        }
        HaveRecord = false;
        if (IsDotOrDotDot(Record.cFileName)) {
            continue;
        }
        CurrentName = Record.cFileName;
        if (Record.dwLookupError != 0) {
            FailureCode = Record.dwLookupError;
            FailureIsEntry = true;
            return TStep::CannotRead;
        }
        if (IsDirectoryToEnter(Record)) {
            if (!EnterSubdirectories) {
                continue;
            }
            return EnterSubdirectory();
        }
        return TStep::Entry;
    }
    CurrentName = {};
    return TStep::End;
}

TFileFinder::TStep TFileFinder::EnterSubdirectory() {
    // Room first, so that nothing below can fail halfway: a listing once opened always gets its
    // level, and the path never ends up with half a step.
    const std::size_t length = CurrentName.size() + 1;
    DirectoryPath.reserve(DirectoryPath.size() + length);
    if (Levels.size() == Levels.capacity()) {
        Levels.reserve(2 * Levels.size() + 8);
    }
    if (Held.capacity() < Levels.size() + 1) {
        Held.reserve(Levels.capacity());
    }
    NameBuffer = CurrentName;  // the record is about to hold the subdirectory's first entry
    CurrentName = NameBuffer;
    DirectoryPath += Platform::kPathSeparator;
    DirectoryPath += NameBuffer;
    Platform::HANDLE child = INVALID_HANDLE_VALUE;
    if (HoldTop()) {
        child = Platform::FindFirstFileBelowW(Levels.back().Handle, NameBuffer.c_str(), &Record);
        FailureCode = child == INVALID_HANDLE_VALUE ? Platform::GetLastError() : 0;
    }
    PushLevel(child, length);
    return TStep::EnterDirectory;
}

// Makes the deepest listing hold its directory, holding again, from the nearest level that still
// holds its own, every level below that which let go; each is held relative to the one before,
// and the limit is kept all the way. Returns false, with FailureCode, when one cannot be held.
bool TFileFinder::HoldTop() {
    const std::size_t top = Levels.size() - 1;
    if (Levels[top].Holds) {
        return true;
    }
    for (std::size_t i = Held.empty() ? 0 : Held.back() + 1; i <= top; ++i) {
        if (Platform::FindHoldDirectory(Levels[i].Handle) == 0) {
            FailureCode = Platform::GetLastError();
            return false;
        }
        Levels[i].Holds = true;
        Held.push_back(i);
        if (Held.size() > HeldLimit) {
            ReleaseSome();
        }
    }
    return true;
}

// Lets a quarter of the held levels go, keeping the shallowest and the deepest. Which ones is a
// ruler: a level is worth more the nearer it is to the deepest and the more trailing zero bits its
// depth has, so that the levels held form a ladder whose rungs are ever further apart towards the
// top, as in binary counting. Whichever way the walk then turns, going back up a long way holds
// each level again at a small cost: from the rung just above it, laying a finer ladder as it goes.
void TFileFinder::ReleaseSome() {
    const std::size_t top = Levels.size() - 1;
    const std::size_t keep = std::max<std::size_t>(2, HeldLimit - HeldLimit / 4);
    Ranking.clear();
    for (std::size_t k = 1; k + 1 < Held.size(); ++k) {
        const std::size_t level = Held[k];
        const int zeros = std::countr_zero(level);
        const int distance = static_cast<int>(std::bit_width(top - level)) - 1;
        Ranking.emplace_back(zeros - distance, level);
    }
    const std::size_t release = Held.size() - std::min(keep, Held.size());
    std::nth_element(Ranking.begin(), Ranking.begin() + static_cast<std::ptrdiff_t>(release),
                     Ranking.end());
    for (std::size_t k = 0; k < release; ++k) {
        TLevel& level = Levels[Ranking[k].second];
        Platform::FindReleaseDirectory(level.Handle);
        level.Holds = false;
    }
    std::erase_if(Held, [this](std::size_t level) { return !Levels[level].Holds; });
}

void TFileFinder::CloseTop() {
    TLevel& top = Levels.back();
    Platform::FindClose(top.Handle);
    top.Handle = INVALID_HANDLE_VALUE;
    if (top.Holds) {
        Held.pop_back();
        top.Holds = false;
    }
}

void TFileFinder::Close() {
    for (auto level = Levels.rbegin(); level != Levels.rend(); ++level) {
        if (level->Handle != INVALID_HANDLE_VALUE) {
            Platform::FindClose(level->Handle);
        }
    }
    Levels.clear();
    Held.clear();
    DirectoryPath.clear();
    CurrentName = {};
    HaveRecord = false;
    StartPending = false;
    FailurePending = false;
}

std::wstring TFileFinder::FailedPath() const {
    return FailureIsEntry ? PathBelow(DirectoryPath, CurrentName) : DirectoryPath;
}

std::wstring PathBelow(std::wstring_view directory, std::wstring_view name) {
    std::wstring path;
    path.reserve(directory.size() + 1 + name.size());
    path = directory;
    path += Platform::kPathSeparator;
    path += name;
    return path;
}

}  // namespace Kvetra
