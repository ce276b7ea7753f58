#include "SelectionList.h"

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>

#include "Errors/Exceptions.h"
#include "OutputTarget.h"
#include "Platform/Paths.h"
#include "Platform/StandardStreams.h"
#include "Platform/SystemError.h"
#include "Platform/Termination.h"
#include "Text/ConsoleOutput.h"
#include "Text/ConsoleText.h"

namespace Vantorel {
namespace {

using Clock = std::chrono::steady_clock;
using Kvetra::Platform::TOutputFile;

// The least time between two writes that a report asks for; a crash loses at most this much.
constexpr auto kWriteInterval = std::chrono::seconds(1);
// How many times its own cost a write waits before the next: writing a long list then takes at
// most a twentieth of the run.
constexpr int kWriteCostFactor = 20;

}  // namespace

TSelectionList::TSelectionList(const std::wstring& path, TListForm form,
                               const std::vector<std::wstring>& directories,
                               const std::vector<TItem>& items)
    : Path(path), Directories(directories), Lines(form, directories, items), File(path) {}

TSelectionList::~TSelectionList() {
    Kvetra::Platform::RemoveTerminationAction(TerminationAction);
    if (!Saved && File.Write(Content.Text(), Additional) != 0) {
        try {
            Kvetra::WriteErrorLine(L"the list of the last selection could not be saved in '" +
                                   Kvetra::ShowableText(Path) + L"'");
        } catch (...) {
            // Out of memory even for the message: the run is ending with its own error.
        }
    }
}

void TSelectionList::Check() const {
    CheckOutputTarget(File, Path, Directories);
}

void TSelectionList::CheckNames(std::int64_t room) const {
    Lines.CheckNames(room);
}

void TSelectionList::WriteLine(std::size_t position, std::string& content) const {
    Lines.Append(position, content);
}

void TSelectionList::AddToEverySelection(const TSelection& positions) {
    std::string lines;
    for (const std::size_t position : positions) {
        WriteLine(position, lines);
    }
    Everywhere = positions;
    Additional = std::move(lines);
}

void TSelectionList::Stage(const TSelection& selection) {
    // In force before the content changes: a signal from here on finds the list to save.
    if (TerminationAction < 0) {
        TerminationAction = Kvetra::Platform::AddTerminationAction(SaveOnTermination, this);
    }
    // Only the lines of items not in the selection before are made, so keeping a list costs about
    // as much as showing the reports.
    const Kvetra::Platform::TTerminationHold hold;
    Content.Of(selection, [this](std::size_t position, std::string& content) {
        WriteLine(position, content);
    });
}

void TSelectionList::Unstage() noexcept {
    const Kvetra::Platform::TTerminationHold hold;
    Content.Undo();
}

void TSelectionList::Commit() {
    Saved = false;
    // A pipe or device is written once, at the end: its reader cannot take back an earlier list.
    if (File.Kind() == TOutputFile::TKind::Replaced && Clock::now() >= NextWrite) {
        Write();
    }
}

void TSelectionList::Show(const TSelection& selection) {
    Stage(selection);
    Commit();
}

void TSelectionList::Finish() {
    Write();
    Kvetra::Platform::RemoveTerminationAction(TerminationAction);
    TerminationAction = -1;
    if (!Everywhere.empty()) {
        Kvetra::WriteErrorLine(L"the list also holds the " + std::to_wstring(Everywhere.size()) +
                               L" items of size 0, which take no room");
    }
    SayDuplicateNames();
}

void TSelectionList::Finish(const TSelection& selection) {
    Show(selection);
    Finish();
}

void TSelectionList::Remove() {
    Kvetra::Platform::RemoveTerminationAction(TerminationAction);
    TerminationAction = -1;
    Saved = true;  // nothing of it is to be kept
    if (const int error = File.Remove(); error != 0) {
        RaiseWriteError(Path, error);
    }
}

void TSelectionList::Write() {
    // Held off meanwhile, an ending signal cannot start a second write of the same file.
    const Kvetra::Platform::TTerminationHold hold;
    const Clock::time_point start = Clock::now();
    if (const int error = File.Write(Content.Text(), Additional); error != 0) {
        RaiseWriteError(Path, error);
    }
    Saved = true;
    const Clock::time_point end = Clock::now();
    NextWrite = end + std::max<Clock::duration>(kWriteInterval, (end - start) * kWriteCostFactor);
}

void TSelectionList::SayDuplicateNames() const {
    Lines.SayDuplicateNames({&Content.Selection(), &Everywhere});
}

void TSelectionList::SaveOnTermination(void* list) {
    const auto* self = static_cast<const TSelectionList*>(list);
    if (!self->Saved && self->File.Write(self->Content.Text(), self->Additional, false) != 0) {
        // Nothing else can be done in a signal handler: say it in words that need no memory.
        static constexpr char kLost[] = "vantorel: the list of the last selection was not saved\n";
        Kvetra::Platform::WriteStandard(Kvetra::Platform::TStandardStream::Error,
                                        std::string_view(kLost, sizeof kLost - 1));
    }
}

}  // namespace Vantorel
