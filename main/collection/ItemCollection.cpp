// Item collection lists a directory once, appending an item for each entry as it comes (a
// subdirectory with its size still to be measured), then walks the subdirectories for their sizes,
// several at a time: reading a tree is bound by the system's per-file lookups, which the kernel
// serves on every core at once. Every walk starts below the directory's own listing, which stays
// open until they are over. What a walk could not read stays with its item and is reported, with
// what the listing itself could not read, in listing order once every walk is over, exactly as a
// walk of one subdirectory after the other would have reported it.
//
// An item keeps only its name and size; only what is still to be settled after the listing (a
// subdirectory to walk, an entry that could not be read) takes more, so a flat directory of a
// million files costs little more than their names.
#include "ItemCollection.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <string_view>

#include "Base/CheckedArithmetic.h"
#include "Base/WorkSharing.h"
#include "Errors/Exceptions.h"
#include "FileSystem/FileFinder.h"
#include "Platform/FileFind.h"
#include "Platform/Paths.h"
#include "Platform/SystemError.h"
#include "Text/ConsoleText.h"
#include "language/Messages.h"

namespace Vantorel {
namespace {

namespace Platform = Kvetra::Platform;
using Kvetra::TFileFinder;

// Top-level entries between two progress reports while a large directory is listed.
constexpr std::uint64_t kProgressEvery = 4096;

using Kvetra::SaturatingAdd;

// A byte count as an item size. A total made of sparse files can exceed the signed 64-bit range;
// stored as it is, it would turn negative, so it is refused instead.
std::int64_t ItemSize(std::uint64_t bytes, const std::wstring& directory, std::wstring_view name) {
    if (bytes > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        Kvetra::RaiseAplError(Format(Tr(L"Размер '%s' больше %s B"),
                                     {Kvetra::ShowableText(Kvetra::PathBelow(directory, name)),
                                      std::to_wstring(std::numeric_limits<std::int64_t>::max())}));
    }
    return static_cast<std::int64_t>(bytes);
}

// Closes the listing on every way out of CollectItems.
class TListingHandle {
  public:
    explicit TListingHandle(Platform::HANDLE handle) : Handle(handle) {}
    ~TListingHandle() {
        if (Handle != Platform::INVALID_HANDLE_VALUE) {
            Platform::FindClose(Handle);
        }
    }
    TListingHandle(const TListingHandle&) = delete;
    TListingHandle& operator=(const TListingHandle&) = delete;
    Platform::HANDLE Get() const { return Handle; }

  private:
    Platform::HANDLE Handle;
};

struct TFailure {
    std::wstring Path;
    Platform::DWORD Code;
};

// What is still to be settled about a top-level entry once the listing is over, in listing order.
struct TOutstanding {
    static constexpr std::size_t kNoItem = std::numeric_limits<std::size_t>::max();

    std::size_t Item = kNoItem;      // the item it is about; kNoItem for an entry that is not one
    bool Walk = false;               // a subdirectory, to be walked for its size
    std::uint64_t Bytes = 0;         // the item's size, once known
    std::vector<TFailure> Failures;  // what could not be read, in the order it was met
    std::exception_ptr Raised;       // what walking the subdirectory raised
};

// Reading progress, shared by the threads of one call.
class TProgress {
  public:
    explicit TProgress(Kvetra::TReadListener* listener) : Listener(listener) {}

    // Counts entries and bytes more and tells the listener, with the directory being read.
    void Report(std::uint64_t entries, std::uint64_t bytes, const std::wstring& directory) {
        if (Listener == nullptr) {
            return;
        }
        const std::uint64_t allEntries = Add(Entries, entries);
        const std::uint64_t allBytes = Add(Bytes, bytes);
        Listener->Progress(allEntries, allBytes, directory);
    }

  private:
    static std::uint64_t Add(std::atomic<std::uint64_t>& total, std::uint64_t amount) {
        std::uint64_t seen = total.load(std::memory_order_relaxed);
        while (!total.compare_exchange_weak(seen, SaturatingAdd(seen, amount),
                                            std::memory_order_relaxed)) {
        }
        return SaturatingAdd(seen, amount);
    }

    Kvetra::TReadListener* Listener;
    std::atomic<std::uint64_t> Entries{0};
    std::atomic<std::uint64_t> Bytes{0};
};

// The size of a top-level subdirectory: walks it, telling a fresh measure of the model about
// everything below it, and keeps its total and what could not be read.
void GetDirectorySize(Platform::HANDLE listing, const std::wstring& directory,
                      std::wstring_view name, const TSizeModel& model, TProgress& progress,
                      TOutstanding& outstanding) {
    const std::unique_ptr<Kvetra::TTreeMeasure> measure = model.NewMeasure();
    TFileFinder walk;
    walk.StartBelow(listing, directory, name);
    std::uint64_t entries = 0;
    std::uint64_t bytes = 0;
    for (;;) {
        switch (walk.Next()) {
            case TFileFinder::TStep::EnterDirectory:
                measure->EnterDirectory(walk.Name());
                if (walk.Depth() > 1) {
                    ++entries;  // the subdirectory itself was counted with the top-level entries
                }
                progress.Report(entries, bytes, walk.Path());
                entries = 0;
                bytes = 0;
                break;
            case TFileFinder::TStep::Entry: {
                const std::uint64_t size = Kvetra::EntrySize(walk.Data());
                if (Kvetra::IsLink(walk.Data())) {
                    measure->Link(walk.Name(), size);
                } else {
                    measure->Entry(walk.Name(), size);
                }
                ++entries;
                bytes = SaturatingAdd(bytes, size);
                break;
            }
            case TFileFinder::TStep::CannotRead:
                outstanding.Failures.push_back(TFailure{walk.FailedPath(), walk.Error()});
                break;
            case TFileFinder::TStep::LeaveDirectory:
                measure->LeaveDirectory();
                break;
            case TFileFinder::TStep::End:
                outstanding.Bytes = measure->Total();
                return;
        }
    }
}

}  // namespace

namespace {

// The first step of CollectItems: the directory's listing, an item made of each entry as it comes
// (a subdirectory's size still to be measured). Returns what is left to settle, in listing order,
// and the error that ended the listing (0 when it ended at its last entry).
Platform::DWORD ListEntries(Platform::HANDLE listing, Platform::WIN32_FIND_DATAW& data,
                            const std::wstring& directory, const std::wstring& prefix,
                            std::uint32_t directoryIndex, const TSizeModel& model,
                            TProgress& progress, std::vector<TItem>& items,
                            std::vector<TOutstanding>& outstanding) {
    const auto prefixLength = static_cast<std::uint32_t>(prefix.size());
    std::uint64_t entries = 0;
    std::uint64_t bytes = 0;
    do {
        if (Kvetra::IsDotOrDotDot(data.cFileName)) {
            continue;
        }
        const std::wstring_view name(data.cFileName);
        if (data.dwLookupError != 0) {
            outstanding.emplace_back().Failures.push_back(
                TFailure{Kvetra::PathBelow(directory, name), data.dwLookupError});
        } else if (Kvetra::IsDirectoryToEnter(data)) {
            items.push_back(TItem{TItemName(prefix, name), 0, directoryIndex, prefixLength, 1});
            TOutstanding& walk = outstanding.emplace_back();
            walk.Item = items.size() - 1;
            walk.Walk = true;
        } else {
            const std::uint64_t listed = Kvetra::EntrySize(data);
            bytes = SaturatingAdd(bytes, listed);
            const std::uint64_t size =
                Kvetra::IsLink(data) ? model.LinkItem(name, listed) : model.EntryItem(name, listed);
            const bool fits = size <= static_cast<std::uint64_t>(INT64_MAX);
            items.push_back(TItem{TItemName(prefix, name),
                                  fits ? static_cast<std::int64_t>(size) : 0, directoryIndex,
                                  prefixLength});
            if (!fits) {
                // Refused in listing order, when what is left is settled.
                TOutstanding& refused = outstanding.emplace_back();
                refused.Item = items.size() - 1;
                refused.Bytes = size;
            }
        }
        if (++entries % kProgressEvery == 0) {
            progress.Report(kProgressEvery, bytes, directory);
            bytes = 0;
        }
    } while (Platform::FindNextFileW(listing, &data) != 0);
    const Platform::DWORD listingError = Platform::GetLastError();
    progress.Report(entries % kProgressEvery, bytes, directory);
    return listingError;
}

// The second step: every subdirectory walked for its size, several at a time. What a walk raises
// is kept with its entry.
void MeasureSubdirectories(Platform::HANDLE listing, const std::wstring& directory,
                           const std::vector<TItem>& items, const TSizeModel& model,
                           TProgress& progress, std::vector<TOutstanding>& outstanding) {
    std::vector<TOutstanding*> walks;
    for (TOutstanding& entry : outstanding) {
        if (entry.Walk) {
            walks.push_back(&entry);
        }
    }
    Kvetra::ForEachIndex(walks.size(), Kvetra::SharingThreads(), [&](std::size_t k) {
        TOutstanding& walk = *walks[k];
        try {
            GetDirectorySize(listing, directory, EntryName(items[walk.Item]), model, progress,
                             walk);
        } catch (...) {
            walk.Raised = std::current_exception();
        }
    });
}

// The last step: in listing order, what could not be read told to the listener, what a walk raised
// raised again, and each size settled.
void Settle(const std::vector<TOutstanding>& outstanding, const std::wstring& directory,
            Kvetra::TReadListener* listener, std::vector<TItem>& items) {
    for (const TOutstanding& entry : outstanding) {
        if (listener != nullptr) {
            for (const TFailure& failure : entry.Failures) {
                listener->CannotRead(failure.Path, Platform::SystemErrorText(failure.Code));
            }
        }
        if (entry.Raised) {
            std::rethrow_exception(entry.Raised);
        }
        if (entry.Item != TOutstanding::kNoItem) {
            TItem& item = items[entry.Item];
            item.Size = ItemSize(entry.Bytes, directory, EntryName(item));
        }
    }
}

}  // namespace

void CollectItems(const std::wstring& directory, const std::wstring& prefix,
                  std::vector<TItem>& items, std::uint32_t directoryIndex, const TSizeModel& model,
                  Kvetra::TReadListener* listener) {
    if (directory.empty()) {
        // Not a directory; the pattern would name the root.
        return;
    }
    TProgress progress(listener);
    Platform::WIN32_FIND_DATAW data{};
    // The directory is taken as typed; one that already ends in a separator gets a second one,
    // which the file system ignores.
    const std::wstring pattern = directory + Platform::kPathSeparator + L'*';
    const TListingHandle listing(Platform::FindFirstFileW(pattern.c_str(), &data));
    if (listing.Get() == Platform::INVALID_HANDLE_VALUE) {
        const Platform::DWORD error = Platform::GetLastError();
        if (error != 0 && listener != nullptr) {
            listener->CannotRead(directory, Platform::SystemErrorText(error));
        }
        return;
    }
    std::vector<TOutstanding> outstanding;
    const Platform::DWORD listingError =
        ListEntries(listing.Get(), data, directory, prefix, directoryIndex, model, progress, items,
                    outstanding);
    MeasureSubdirectories(listing.Get(), directory, items, model, progress, outstanding);
    Settle(outstanding, directory, listener, items);
    if (listingError != 0 && listener != nullptr) {
        listener->CannotRead(directory, Platform::SystemErrorText(listingError));
    }
}

namespace {

// Replaces the folder item at `at` by its entries, dividing those that `divide` picks too, and adds
// what it found to `divided`. Returns how many items now stand in its place.
std::size_t Divide(std::vector<TItem>& items, std::size_t at,
                   const std::vector<std::wstring>& directories, const TDividePredicate& divide,
                   const TSizeModel& model, TDividedFolder& divided) {
    const TItem folder = items[at];
    const std::wstring_view below = EntryName(folder);
    const std::wstring path = Kvetra::PathBelow(directories[folder.Directory], below);
    std::vector<TItem> pieces;
    CollectItems(path, std::wstring(folder.Name.View()) + Platform::kPathSeparator, pieces,
                 folder.Directory, model, nullptr);
    if (pieces.empty()) {
        return 1;  // nothing to be read below it now: it stays as it was
    }
    for (TItem& piece : pieces) {
        piece.PrefixLength = folder.PrefixLength;  // the piece's entry name is its path below
    }
    const std::wstring_view leaf = below.substr(below.rfind(Platform::kPathSeparator) + 1);
    divided.Overhead = SaturatingAdd(divided.Overhead, model.DividedFolderOverhead(leaf));
    const auto count = static_cast<std::ptrdiff_t>(pieces.size());
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at),
                 std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
    std::size_t standing = 0;
    std::size_t k = at;
    for (std::ptrdiff_t left = count; left > 0; --left) {
        const std::size_t became = items[k].Folder && divide(items[k])
                                       ? Divide(items, k, directories, divide, model, divided)
                                       : 1;
        k += became;
        standing += became;
    }
    return standing;
}

}  // namespace

std::vector<TDividedFolder> DivideFolders(std::vector<TItem>& items,
                                          const std::vector<std::wstring>& directories,
                                          const TDividePredicate& divide, const TSizeModel& model) {
    std::vector<TDividedFolder> divided;
    for (std::size_t k = 0; k < items.size();) {
        if (!items[k].Folder || !divide(items[k])) {
            ++k;
            continue;
        }
        TDividedFolder folder;
        folder.Name = items[k].Name.View();
        const std::size_t became = Divide(items, k, directories, divide, model, folder);
        if (items[k].Name.View() != folder.Name) {  // its entries stand in its place
            folder.Pieces = became;
            divided.push_back(std::move(folder));
        }
        k += became;
    }
    return divided;
}

std::vector<TDividedFolder> DivideLargeFolders(std::vector<TItem>& items,
                                               const std::vector<std::wstring>& directories,
                                               std::int64_t room, const TSizeModel& model) {
    return DivideFolders(
        items, directories, [room](const TItem& item) { return item.Size > room; }, model);
}

}  // namespace Vantorel
