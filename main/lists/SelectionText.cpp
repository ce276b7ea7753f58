#include "SelectionText.h"

#include <algorithm>

namespace Vantorel {

void TSelectionText::Keep(std::size_t pieces) noexcept {
    MadeFor.resize(pieces);
    Ends.resize(pieces);
    Made.resize(pieces == 0 ? 0 : Ends.back());
}

std::string_view TSelectionText::Of(const TSelection& selection, const TPieceWriter& writePiece) {
    const auto shared = static_cast<std::size_t>(
        std::mismatch(MadeFor.begin(), MadeFor.end(), selection.begin(), selection.end()).first -
        MadeFor.begin());
    // What is about to be dropped is kept aside first: if that fails, nothing has changed yet.
    const std::size_t cut = shared == 0 ? 0 : Ends[shared - 1];
    Replaced.Valid = false;
    Replaced.Selection.assign(MadeFor.begin() + static_cast<std::ptrdiff_t>(shared), MadeFor.end());
    Replaced.Ends.assign(Ends.begin() + static_cast<std::ptrdiff_t>(shared), Ends.end());
    Replaced.Text.assign(Made, cut);
    Replaced.Kept = shared;
    Replaced.Valid = true;
    Keep(shared);
    try {
        for (std::size_t k = shared; k < selection.size(); ++k) {
            writePiece(selection[k], Made);
            MadeFor.push_back(selection[k]);
            Ends.push_back(Made.size());
        }
    } catch (...) {
        Undo();
        throw;
    }
    return Made;
}

void TSelectionText::Undo() noexcept {
    if (!Replaced.Valid) {
        return;
    }
    Replaced.Valid = false;
    // Every vector and string held at least this much before the last Of, and none of them gives
    // memory back when it shrinks, so nothing here allocates.
    Keep(Replaced.Kept);
    MadeFor.insert(MadeFor.end(), Replaced.Selection.begin(), Replaced.Selection.end());
    Ends.insert(Ends.end(), Replaced.Ends.begin(), Replaced.Ends.end());
    Made.append(Replaced.Text);
}

}  // namespace Vantorel
