// A list file kept with the reports: what it holds when the run ends in the middle, however it
// ends. A report staged and then taken back (it could not be shown) leaves the one before; one
// shown but not yet written (writes wait a second) is written when the list goes, as on an error.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Support/TestSupport.h"
#include "lists/SelectionList.h"
#include "search/Item.h"

namespace {

using Vantorel::TItem;
using Vantorel::TListForm;
using Vantorel::TSelectionList;

class SelectionList : public testing::Test {
  protected:
    VantorelTest::TTempDir Tree;
    std::vector<std::wstring> Directories = {L"Films"};
    std::vector<TItem> Items = {{L"a", 3}, {L"b", 2}, {L"c", 1}, {L"d", 0}};
    std::string Path = Tree.Path() + "/plan.list";

    std::string Content() const {
        std::ifstream in(Path, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }
};

// The list's line for an item of Films, ended by end.
std::string Line(const char* name, char end = '\n') {
    return std::string("Films") + VantorelTest::kSeparator + name + end;
}

TEST_F(SelectionList, HoldsTheLastSelectionShownWhateverEndsTheRun) {
    {
        TSelectionList list(VantorelTest::Wide(Path), TListForm::Lines, Directories, Items);
        list.Show({0});  // the first is written at once
        EXPECT_EQ(Content(), Line("a"));
        list.Show({0, 1});  // the next waits for its second
        list.Stage({0, 2});
        list.Unstage();  // could not be shown
        EXPECT_EQ(Content(), Line("a"));
    }  // the run ends without Finish, as after an error
    EXPECT_EQ(Content(), Line("a") + Line("b"));

    {
        TSelectionList list(VantorelTest::Wide(Path), TListForm::Null, Directories, Items);
        list.AddToEverySelection({3});
        list.Show({2});
        list.Stage({0, 1});
        list.Commit();
    }
    EXPECT_EQ(Content(), Line("a", '\0') + Line("b", '\0') + Line("d", '\0'));
}

}  // namespace
