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

#include "search/Item.h"

namespace Vantorel {

class TSelectionText {
  public:
    // Appends the piece of the item at position (of the list the selections hold) to text.
    using TPieceWriter = std::function<void(std::size_t position, std::string& text)>;

    // The text of selection: the pieces of its items in order. writePiece must give the same piece
    // for a position every time it is asked; it is asked only for the items not shared with the
    // selection before. When anything throws (writePiece, or memory), the text is as it was.
    std::string_view Of(const TSelection& selection, const TPieceWriter& writePiece);

    // Puts back the text that the last Of replaced, so that it is again the text of the selection
    // before; once only, and only right after an Of. Allocates nothing (the memory it needs is
    // still held), so it cannot fail.
    void Undo() noexcept;

    // The text last made; empty before the first selection.
    std::string_view Text() const { return Made; }

    // The selection the text was last made for.
    const TSelection& Selection() const { return MadeFor; }

  private:
    // Keeps the first `pieces` pieces and drops the rest; allocates nothing.
    void Keep(std::size_t pieces) noexcept;

    TSelection MadeFor;             // the selection the text was made for
    std::string Made;               // its pieces
    std::vector<std::size_t> Ends;  // where each piece ends in Made

    // What the last Of replaced: how many pieces it kept, and the rest as it was.
    struct TReplaced {
        bool Valid = false;
        std::size_t Kept = 0;
        TSelection Selection;
        std::string Text;
        std::vector<std::size_t> Ends;
    } Replaced;
};

}  // namespace Vantorel
