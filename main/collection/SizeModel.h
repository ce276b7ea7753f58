// How an item's size is counted: the apparent size of its files, or (with --iso) what it will
// take on a mastered disc.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "FileSystem/TreeMeasure.h"

namespace Vantorel {

class TSizeModel {
  public:
    virtual ~TSizeModel() = default;

    // The size that a top-level entry which is not a directory counts with.
    virtual std::uint64_t EntryItem(std::wstring_view name, std::uint64_t bytes) const = 0;

    // The size that a top-level symbolic link (on Windows any reparse point) counts with; bytes is
    // the length of what it points to. As an entry of that size unless the model knows better.
    virtual std::uint64_t LinkItem(std::wstring_view name, std::uint64_t bytes) const {
        return EntryItem(name, bytes);
    }

    // A fresh measure for the walk of one top-level directory; its Total is the item's size.
    virtual std::unique_ptr<Kvetra::TTreeMeasure> NewMeasure() const = 0;

    // What the medium loses whatever is chosen (the file system's own structures), to be taken off
    // the volume before the search; 0 for apparent sizes.
    virtual std::uint64_t FixedOverhead() const = 0;

    // What a folder that was divided into pieces (its entries, sized as items) may take on a medium
    // that holds any of them, beyond what the pieces count: its own structures and its entry in
    // the folder above. At most this, whichever pieces the medium holds; 0 for apparent sizes.
    virtual std::uint64_t DividedFolderOverhead(std::wstring_view /*name*/) const { return 0; }
};

// Apparent sizes: a file counts its bytes, a directory the total of the bytes of every entry below
// it. The model the program uses unless told otherwise.
const TSizeModel& ApparentSizes();

}  // namespace Vantorel
