// The chosen items as a list file that other programs read: rsync --files-from, xargs -0, or
// xorriso's -path-list with graft points.
//
// The file always holds the selection of the last report shown, or (before the first) what it
// held before the run. It is replaced whole, never written in place, so a reader never sees half
// a list. It is brought up to date often enough that a crash loses little (at once for the first
// report, then at most once a second, and never so often that keeping it costs more than a
// twentieth of the run), and exactly when the search ends or an ending signal such as Ctrl+C
// arrives.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "DiscNames.h"
#include "Item.h"
#include "Options.h"
#include "Platform/AtomicFile.h"
#include "SelectionText.h"

namespace Vantorel {

class TSelectionList {
  public:
    // path: the list file. directories: as the user typed them; an item's Directory indexes them.
    // items: the list whose positions the selections hold; it must outlive this object and keep
    // its order from the first Show on.
    TSelectionList(const std::wstring& path, TListForm form,
                   const std::vector<std::wstring>& directories, const std::vector<TItem>& items);

    // The names the items take on the disc, which a list of graft points needs: set once the
    // items are read, before the first Show. It must outlive this object.
    void SetDiscNames(const TDiscNames& names) { DiscNames = &names; }
    ~TSelectionList();
    TSelectionList(const TSelectionList&) = delete;
    TSelectionList& operator=(const TSelectionList&) = delete;

    // Raises TAplThrowException when the file cannot be written where it is (a missing folder, no
    // permission), so that the run stops before the long work instead of after it.
    void Check() const;

    // The selection just shown in a report. From now on an ending signal leaves exactly this
    // selection in the file. Raises TAplThrowException when a due write fails.
    void Show(const TSelection& selection);

    // Writes the selection last shown, or an empty list when none was; the list is then complete.
    // Raises TAplThrowException when it cannot be written.
    void Finish();

    // Writes this selection, the final one (it may hold more than the last report showed, such as
    // the items of size 0 a medium takes along); the list is then complete.
    void Finish(const TSelection& selection);

    // Removes the list file (a medium that a better plan no longer needs).
    void Remove();

  private:
    // Makes the list's content for a selection the one the file must hold: one path per item, the
    // directory as typed, the platform's separator (unless the directory already ends with one),
    // the entry's own name; ended by a newline or a zero byte. As graft points, each line places
    // the item at the root of the disc under its name there. Raises TAplThrowException for an item
    // that a list of graft points cannot carry (a line feed in its path).
    void Publish(const TSelection& selection);
    // Appends the line of the item at position.
    void WriteLine(std::size_t position, std::string& content) const;
    void Write();
    static void SaveOnTermination(void* list);

    std::wstring Path;
    TListForm Form;
    const std::vector<std::wstring>& Directories;
    const std::vector<TItem>& Items;
    const TDiscNames* DiscNames = nullptr;
    Kvetra::Platform::TAtomicFile File;
    int TerminationAction = -1;
    // What the file must hold, and whether it already does. Changed only while ending signals are
    // held off, so the action that saves it on such a signal always finds it whole.
    TSelectionText Content;
    bool Saved = true;
    std::chrono::steady_clock::time_point NextWrite{};
};

}  // namespace Vantorel
