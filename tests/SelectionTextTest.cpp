// Text made of one piece per selected item: the same text as made from scratch whatever the
// selections before, only the pieces not shared made again, and the text before after a failure
// or an undo.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "lists/SelectionText.h"

namespace {

using Vantorel::TSelection;
using Vantorel::TSelectionText;

TEST(SelectionText, MakesOnlyThePiecesNotSharedWithTheSelectionBefore) {
    std::vector<std::size_t> asked;
    const TSelectionText::TPieceWriter piece = [&asked](std::size_t position, std::string& text) {
        asked.push_back(position);
        text += "<" + std::to_string(position) + ">";
    };
    TSelectionText text;
    EXPECT_EQ(text.Text(), "");
    const struct {
        TSelection Selection;
        const char* Text;
        std::vector<std::size_t> Asked;
    } steps[] = {
        {{0}, "<0>", {0}},
        {{0, 1}, "<0><1>", {1}},
        {{0, 1, 2}, "<0><1><2>", {2}},
        {{0, 1, 3}, "<0><1><3>", {3}},
        {{0, 2}, "<0><2>", {2}},
        {{0}, "<0>", {}},
        {{}, "", {}},
        {{5, 6}, "<5><6>", {5, 6}},
    };
    for (const auto& step : steps) {
        asked.clear();
        EXPECT_EQ(text.Of(step.Selection, piece), step.Text);
        EXPECT_EQ(text.Text(), step.Text);
        EXPECT_EQ(asked, step.Asked) << step.Text;
    }
}

// A failure leaves the text of the selection before, whole; so does an undo of the last change,
// whatever that change kept, dropped or added.
TEST(SelectionText, AFailureOrAnUndoLeavesTheTextOfTheSelectionBefore) {
    TSelectionText text;
    const TSelectionText::TPieceWriter piece = [](std::size_t position, std::string& out) {
        out += "<" + std::to_string(position);
        if (position == 3) {
            throw std::runtime_error("cannot");
        }
        out += ">";
    };
    text.Of({0, 1}, piece);
    EXPECT_THROW(text.Of({0, 2, 3, 4}, piece), std::runtime_error);
    EXPECT_EQ(text.Text(), "<0><1>");
    EXPECT_EQ(text.Selection(), (TSelection{0, 1}));
    EXPECT_EQ(text.Of({0, 2, 4}, piece), "<0><2><4>");

    const struct {
        TSelection Before;
        TSelection After;
    } changes[] = {
        {{0, 2, 4}, {0, 2, 4, 5}}, {{0, 2, 4}, {0}}, {{0, 2, 4}, {1, 2}}, {{}, {7}}, {{7}, {}},
    };
    for (const auto& change : changes) {
        text.Of(change.Before, piece);
        const std::string before(text.Text());
        text.Of(change.After, piece);
        text.Undo();
        EXPECT_EQ(text.Text(), before);
        EXPECT_EQ(text.Selection(), change.Before);
        text.Undo();  // once only: a second undo changes nothing
        EXPECT_EQ(text.Text(), before);
        // The pieces kept after the undo are those of Before: the next change reuses them.
        EXPECT_EQ(text.Of(change.After, piece), TSelectionText().Of(change.After, piece));
    }
}

}  // namespace
