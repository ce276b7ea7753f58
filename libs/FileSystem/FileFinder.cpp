// The walker is a filter over TTreeWalk's steps: it keeps the path of the current directory, in
// the form its callers expect (ending in a separator), and stops at the files it accepts.
#include "FileSystem/FileFinder.h"

#include <algorithm>
#include <string_view>

#include "Base/CheckedArithmetic.h"
#include "Platform/Paths.h"

namespace Kvetra {
namespace {

// Code unit by code unit as unsigned values, so the order does not depend on the signedness of
// wchar_t; a prefix orders first. Case counts.
bool OrdinalLess(std::wstring_view a, std::wstring_view b) {
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
            return static_cast<std::uint32_t>(x) < static_cast<std::uint32_t>(y);
        });
}

// What follows the last '.' (empty when the name ends in one), or the whole name without a '.'.
std::wstring_view ExtensionOf(std::wstring_view name) {
    const std::size_t dot = name.rfind(L'.');
    return dot == std::wstring_view::npos ? name : name.substr(dot + 1);
}

}  // namespace

TFileFinder::TFileFinder(const std::wstring& startPath) {
    Reset(startPath, {}, true);
}

void TFileFinder::Reset(const std::wstring& startPath, const std::vector<std::wstring>& extensions,
                        bool recursive) {
    Close();
    Extensions = extensions;
    std::sort(Extensions.begin(), Extensions.end(), OrdinalLess);
    Directory = startPath;
    if (Directory.empty() || Directory.back() != Platform::kPathSeparator) {
        Directory += Platform::kPathSeparator;
    }
    Walk.Start(startPath, recursive);
}

bool TFileFinder::IsAccepted(std::wstring_view name) const {
    if (Extensions.empty()) {
        return true;
    }
    return std::binary_search(
        Extensions.begin(), Extensions.end(), ExtensionOf(name),
        [](std::wstring_view a, std::wstring_view b) { return OrdinalLess(a, b); });
}

bool TFileFinder::Next() {
    for (;;) {
        switch (Walk.Next()) {
            case TTreeWalk::TStep::EnterDirectory:
                if (Walk.Depth() > 1) {
                    EnteredAt.push_back(Directory.size());
                    Directory += Walk.Name();
                    Directory += Platform::kPathSeparator;
                }
                break;
            case TTreeWalk::TStep::LeaveDirectory:
                if (!EnteredAt.empty() && Walk.Depth() > 0) {
                    Directory.resize(EnteredAt.back());
                    EnteredAt.pop_back();
                }
                break;
            case TTreeWalk::TStep::Entry:
                if (IsAccepted(Walk.Name())) {
                    Name = Walk.Name();
                    return true;
                }
                break;
            case TTreeWalk::TStep::CannotRead:
                break;
            case TTreeWalk::TStep::End:
                Name.clear();
                Directory.clear();
                EnteredAt.clear();
                return false;
        }
    }
}

void TFileFinder::Close() {
    Walk.Close();
    Name.clear();
    Directory.clear();
    EnteredAt.clear();
    Extensions.clear();
}

std::uint64_t GetDirectorySize(const std::wstring& path) {
    TTreeWalk walk;
    walk.Start(path);
    std::uint64_t total = 0;
    for (;;) {
        const TTreeWalk::TStep step = walk.Next();
        if (step == TTreeWalk::TStep::End) {
            return total;
        }
        if (step == TTreeWalk::TStep::Entry && !CheckedAdd(total, EntrySize(walk.Data()), &total)) {
            // Files this large exist only as sparse files; the caller still learns the total is
            // beyond any medium.
            return UINT64_MAX;
        }
    }
}

}  // namespace Kvetra
