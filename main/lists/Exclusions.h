// What earlier media already hold, read back from their lists, so that a growing collection's next
// media get only what is new.
//
// A list is read in whichever form the program wrote it: paths one per line, paths ended by zero
// bytes, graft points (the path after the unescaped '='), or a catalog (the path in its last
// field). The form is told from the content: zero bytes make a list of zero-ended paths, a first
// line "# vantorel catalog" a catalog, lines that are all graft points a graft-point list.
// Paths are compared as ComparablePath gives them: a relative path in a list is taken from the
// current directory, as it was when the list was written from it.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "collection/ItemCollection.h"
#include "collection/SizeModel.h"
#include "search/Item.h"

namespace Vantorel {

// What was left out because earlier media hold it.
struct TExcluded {
    std::size_t Items = 0;   // items (and pieces of folders partly written) left out
    std::int64_t Bytes = 0;  // their total
};

class TExclusions {
  public:
    // Reads the list at path. Raises TAplThrowException when it cannot be read.
    void Read(const std::wstring& path);

    // The paths named by the content of a list in any of the forms above.
    static std::vector<std::wstring> PathsIn(std::string_view content);

    // Leaves out of items every item that a list names; a folder that a list names only in part
    // (the pieces of a folder that was divided onto several media) is divided into its entries,
    // again below while need be, so that exactly what is named is left out. directories are as
    // typed; an item's Directory indexes them.
    TExcluded Apply(std::vector<TItem>& items, const std::vector<std::wstring>& directories,
                    const TSizeModel& model) const;

    bool Empty() const { return Named.empty(); }

  private:
    // Whether path (comparable) is named, and whether anything below it is.
    bool Names(const std::wstring& path) const { return Named.count(path) != 0; }
    bool NamesBelow(const std::wstring& path) const;

    std::set<std::wstring> Named;  // comparable paths
};

}  // namespace Vantorel
