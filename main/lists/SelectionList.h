// The chosen items as a list file that other programs read: rsync --files-from, xargs -0, or
// xorriso's -path-list with graft points.
//
// A list is what a user burns or copies without reading it, so it must never say more or less than
// the selection it stands for. The file holds the selection of the last report that reached
// standard output, or (before the first) what it held before the run, whatever ends the run: the
// search's end, an error, a failed write of the output, a lack of memory or an ending signal such
// as Ctrl+C. Each report is staged in the list before it is shown and taken back when it could not
// be shown. A regular file is replaced whole, never written in place, so a reader never sees half
// a list; it is brought up to date often enough that a crash loses little (at once for the first
// report, then at most once a second, and never so often that keeping it costs more than a
// twentieth of the run). A pipe or device is written once, when the run ends (see OutputFile.h).
//
// What could make the list lie is refused before the long work: a directory as the list, a list
// inside a directory being read (it would become an item, or change one's size), and a name the
// list's form cannot carry (a line feed in a list of lines).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "DiscNames.h"
#include "ListForm.h"
#include "ListLines.h"
#include "Platform/OutputFile.h"
#include "SelectionText.h"
#include "search/Item.h"

namespace Vantorel {

class TSelectionList {
  public:
    // path: the list file. directories: as the user typed them; an item's Directory indexes them.
    // items: the list whose positions the selections hold; it must outlive this object and keep
    // its order from the first Stage on.
    TSelectionList(const std::wstring& path, TListForm form,
                   const std::vector<std::wstring>& directories, const std::vector<TItem>& items);

    // Saves the selection last shown when it is not saved yet (a failure ends the run); says on
    // standard error when that cannot be done.
    ~TSelectionList();
    TSelectionList(const TSelectionList&) = delete;
    TSelectionList& operator=(const TSelectionList&) = delete;

    // Before reading. Raises TAplThrowException when the list could not be written where it is (a
    // directory, a missing folder, no permission), or would lie inside one of the directories
    // (a list file there is read as an item, or changes the size of one).
    void Check() const;

    // After reading, before the search. Raises TAplThrowException for the first item, in the order
    // of items, that could be chosen (size at most room) and whose path this list's form cannot
    // carry: a line feed in a list of lines, or what xorriso's graft points cannot hold.
    void CheckNames(std::int64_t room) const;

    // The names the items take on the disc, which a list of graft points needs: set once the
    // items are read, before the first Stage. It must outlive this object.
    void SetDiscNames(const TDiscNames& names) { Lines.SetDiscNames(names); }

    // Items that go into the list with every selection: those of size 0, which fit beside
    // anything. Positions in items; set before the first Stage.
    void AddToEverySelection(const TSelection& positions);

    // A report is about to show selection: makes the list's content for it. Raises (and changes
    // nothing) when it cannot. Follow with Commit once the report is shown, or Unstage when it
    // could not be; ending signals must be held off from Stage to either.
    void Stage(const TSelection& selection);
    // The staged selection was shown: from now on it is what the list holds, whatever ends the
    // run, and the file is written when a write is due. Raises TAplThrowException when a due write
    // fails.
    void Commit();
    // The staged selection was not shown: the list holds the one before again.
    void Unstage() noexcept;
    // Stage and Commit at once (a selection nobody is shown).
    void Show(const TSelection& selection);

    // Writes the selection last shown, or an empty list when none was; the list is then complete.
    // A list of lines or zero-ended paths that holds items of the same name from different
    // directories says so on standard error (copied into one folder they would overwrite each
    // other). Raises TAplThrowException when it cannot be written.
    void Finish();

    // Writes this selection, the final one; the list is then complete.
    void Finish(const TSelection& selection);

    // Removes the list file (a medium that a better plan no longer needs).
    void Remove();

  private:
    // Appends the line of the item at position.
    void WriteLine(std::size_t position, std::string& content) const;
    void Write();
    void SayDuplicateNames() const;
    static void SaveOnTermination(void* list);

    std::wstring Path;
    const std::vector<std::wstring>& Directories;
    TListLines Lines;
    Kvetra::Platform::TOutputFile File;
    int TerminationAction = -1;
    // What the file must hold, and whether it already does. Changed only while ending signals are
    // held off, so the action that saves it on such a signal always finds it whole.
    TSelectionText Content;
    TSelection Everywhere;   // positions that go with every selection
    std::string Additional;  // their lines
    bool Saved = true;
    std::chrono::steady_clock::time_point NextWrite{};
};

}  // namespace Vantorel
