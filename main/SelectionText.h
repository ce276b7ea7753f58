// Text made of one piece per item of a selection, such as a report's lines of names or a list
// file's paths, kept for the selection it was last made for.
//
// Successive selections of a search mostly extend or share the beginning of the one before (the
// first descent adds one item at a time), so a selection makes only the pieces it does not share
// with the last one: a search that shows thousands of selections of thousands of items then costs
// about as much as copying them, not thousands of conversions of every name.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Item.h"

namespace Vantorel {

class TSelectionText {
  public:
    // Appends the piece of the item at position (of the list the selections hold) to text.
    using TPieceWriter = std::function<void(std::size_t position, std::string& text)>;

    // The text of selection: the pieces of its items in order. writePiece must give the same piece
    // for a position every time it is asked; it is asked only for the items not shared with the
    // selection before. When it throws, the text holds the pieces made before, whole.
    std::string_view Of(const TSelection& selection, const TPieceWriter& writePiece);

    // The text last made; empty before the first selection.
    std::string_view Text() const { return Made; }

  private:
    TSelection Selection;           // the selection the text was made for
    std::string Made;               // its pieces
    std::vector<std::size_t> Ends;  // where each piece ends in Made
};

}  // namespace Vantorel
