// The lines of a list of chosen items, in the form the user asked for: paths one per line, paths
// ended by a zero byte, or graft points for xorriso.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DiscNames.h"
#include "ListForm.h"
#include "search/Item.h"

namespace Vantorel {

class TListLines {
  public:
    // directories: as the user typed them; an item's Directory indexes them. items: the list whose
    // positions are asked for; both must outlive this object.
    TListLines(TListForm form, const std::vector<std::wstring>& directories,
               const std::vector<TItem>& items)
        : ListForm(form), Directories(directories), Items(items) {}

    // The names the items take on the disc, which graft points need; it must outlive this object.
    void SetDiscNames(const TDiscNames& names) { DiscNames = &names; }

    // The item's path: the directory as typed, the platform's separator (unless the directory
    // already ends with one), the entry's own name (for a piece of a divided folder, its path
    // below the directory).
    std::wstring PathOf(const TItem& item) const;

    // Appends the line of the item at position, with its end: a newline or a zero byte. Raises
    // TAplThrowException for an item the form cannot carry (see CheckNames).
    void Append(std::size_t position, std::string& content) const;

    // Raises TAplThrowException for the first item, in the order of items, that could be chosen
    // (size at most room) and whose path this form cannot carry: a line feed in a list of lines, or
    // what xorriso's graft points cannot hold.
    void CheckNames(std::int64_t room) const;

    // Says on standard error, for a list of lines or zero-ended paths, each name that more than one
    // of the items at positions have (items of different directories): copied into one folder they
    // would overwrite each other. Graft points give them names of their own instead.
    void SayDuplicateNames(const std::vector<const TSelection*>& positions) const;

  private:
    TListForm ListForm;
    const std::vector<std::wstring>& Directories;
    const std::vector<TItem>& Items;
    const TDiscNames* DiscNames = nullptr;
};

}  // namespace Vantorel
