#include "SelectionText.h"

#include <algorithm>

namespace Vantorel {

std::string_view TSelectionText::Of(const TSelection& selection, const TPieceWriter& writePiece) {
    const auto shared = static_cast<std::size_t>(
        std::mismatch(Selection.begin(), Selection.end(), selection.begin(), selection.end())
            .first -
        Selection.begin());
    const auto keep = [this](std::size_t pieces) {
        Selection.resize(pieces);
        Ends.resize(pieces);
        Made.resize(pieces == 0 ? 0 : Ends.back());
    };
    try {
        keep(shared);
        for (std::size_t k = shared; k < selection.size(); ++k) {
            writePiece(selection[k], Made);
            Selection.push_back(selection[k]);
            Ends.push_back(Made.size());
        }
    } catch (...) {
        keep(Selection.size());  // drops what the failed piece had written of itself
        throw;
    }
    return Made;
}

}  // namespace Vantorel
