// Turning the top-level entries of a directory into items.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FileSystem/ReadListener.h"
#include "Item.h"
#include "SizeModel.h"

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

}  // namespace Vantorel
