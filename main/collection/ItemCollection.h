// Turning the top-level entries of a directory into items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "FileSystem/ReadListener.h"
#include "SizeModel.h"
#include "search/Item.h"

namespace Vantorel {

// Appends one item per entry of directory ("." and ".." aside), in listing order, to items: an
// entry that is not a directory with the size model.EntryItem gives it, a subdirectory with the
// total of a measure from model.NewMeasure that has been told about the whole tree below it (for
// apparent sizes, the sum of the sizes of every file at any depth; symbolic links and junctions
// are entries of their own size, never followed). Each name is prefix followed by the entry's
// name, and every item records directoryIndex, the directory's position among those the user
// named. Nothing already in items is touched.
//
// Subdirectories are opened relative to directory, never through a link, and walked several at a
// time, each on one thread; the result is the same as walking them one after the other. The
// model's EntryItem is called on the calling thread, its NewMeasure on the reading threads, several
// at once; each measure is used by the thread that made it.
//
// What cannot be read is left out and, with a listener, reported through its CannotRead on the
// calling thread, in listing order, with the system's reason: the directory itself when it cannot
// be listed (it then adds nothing), an entry that cannot be looked up (it is not an item), and
// each folder below directory that cannot be opened or listed (its part of the total is missing;
// a top-level subdirectory that cannot be opened is still an item, of the size of an empty one).
// Paths are directory as typed, then the names below it, each after a platform separator. The
// listener's Progress is called with the entries seen and the bytes listed so far in this call
// (the sizes that the entries report, before any size model) and the path of the directory being
// read: at least once per directory listed, from the threads that read them.
//
// Raises TAplThrowException when an item's size is too large for a signed 64-bit byte count; what
// a walk raises is raised here, in listing order, once everything before it has been reported.
void CollectItems(const std::wstring& directory, const std::wstring& prefix,
                  std::vector<TItem>& items, std::uint32_t directoryIndex = 0,
                  const TSizeModel& model = ApparentSizes(),
                  Kvetra::TReadListener* listener = nullptr);

// A folder divided into pieces, as DivideLargeFolders reports it.
struct TDividedFolder {
    std::wstring Name;           // its display name, as its item had it ("1\Photos")
    std::size_t Pieces = 0;      // how many items it became, at any depth below it
    std::uint64_t Overhead = 0;  // what it and the folders divided below it may take on a medium
};

// Divides every item of items that is a folder larger than room into its entries, in their order,
// at the item's place, and again every entry that is a folder still larger than room, until each
// piece fits or is not a folder. A piece is an item of the same directory whose entry name is its
// path below that directory ("Photos/2019/Jan", with the platform's separator), and whose display
// name is the item's followed by the same. directories are as the user typed them; an item's
// Directory indexes them. Pieces are sized by model, as items are; what cannot be read now is left
// out without a word (it was said when the items were read). Returns the divided top-level items,
// in their order, with the model's DividedFolderOverhead of every folder divided below each.
// Which folders DivideFolders divides.
using TDividePredicate = std::function<bool(const TItem& folder)>;

// Divides every folder item that divide picks into its entries, in their order, at the item's
// place, and again every entry that is a folder it picks, as DivideLargeFolders does for size.
std::vector<TDividedFolder> DivideFolders(std::vector<TItem>& items,
                                          const std::vector<std::wstring>& directories,
                                          const TDividePredicate& divide,
                                          const TSizeModel& model = ApparentSizes());

std::vector<TDividedFolder> DivideLargeFolders(std::vector<TItem>& items,
                                               const std::vector<std::wstring>& directories,
                                               std::int64_t room,
                                               const TSizeModel& model = ApparentSizes());

}  // namespace Vantorel
