#include "SelectionList.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include "Errors/Exceptions.h"
#include "GraftPoint.h"
#include "Platform/Paths.h"
#include "Platform/StandardStreams.h"
#include "Platform/SystemError.h"
#include "Platform/Termination.h"
#include "Text/ConsoleText.h"

namespace Vantorel {
namespace {

using Clock = std::chrono::steady_clock;

// The least time between two writes that a report asks for; a crash loses at most this much.
constexpr auto kWriteInterval = std::chrono::seconds(1);
// How many times its own cost a write waits before the next: writing a long list then takes at
// most a twentieth of the run.
constexpr int kWriteCostFactor = 20;

[[noreturn]] void RaiseWriteError(const std::wstring& path, int error) {
    std::wostringstream message;
    message << L"Не удалось записать список '" << Kvetra::ShowableText(path) << L"': "
            << Kvetra::Platform::SystemErrorText(static_cast<Kvetra::Platform::DWORD>(error));
    Kvetra::RaiseAplError(message.str());
}

[[noreturn]] void RaiseUncarried(const std::wstring& path) {
    std::wostringstream message;
    message << L"Путь '" << Kvetra::ShowableText(path)
            << L"' нельзя записать в список для xorriso -path-list";
    Kvetra::RaiseAplError(message.str());
}

}  // namespace

TSelectionList::TSelectionList(const std::wstring& path, TListForm form,
                               const std::vector<std::wstring>& directories,
                               const std::vector<TItem>& items)
    : Path(path), Form(form), Directories(directories), Items(items), File(path) {}

TSelectionList::~TSelectionList() {
    Kvetra::Platform::RemoveTerminationAction(TerminationAction);
}

void TSelectionList::Check() const {
    if (const int error = File.Probe(); error != 0) {
        RaiseWriteError(Path, error);
    }
}

void TSelectionList::WriteLine(std::size_t position, std::string& content) const {
    const TItem& item = Items[position];
    std::wstring path = Directories[item.Directory];
    if (path.empty() || path.back() != Kvetra::Platform::kPathSeparator) {
        path += Kvetra::Platform::kPathSeparator;
    }
    path += EntryName(item);
    if (Form == TListForm::GraftPoints) {
        const std::optional<std::wstring> line = GraftPointLine(
            DiscNames != nullptr ? DiscNames->NameOf(item) : std::wstring(EntryName(item)), path);
        if (!line) {
            RaiseUncarried(path);
        }
        content += Kvetra::Platform::PathToListBytes(*line);
    } else {
        content += Kvetra::Platform::PathToListBytes(path);
    }
    content += Form == TListForm::Null ? '\0' : '\n';
}

void TSelectionList::Publish(const TSelection& selection) {
    // Only the lines of items not in the selection before are made, so keeping a list costs about
    // as much as showing the reports.
    const Kvetra::Platform::TTerminationHold hold;
    Content.Of(selection, [this](std::size_t position, std::string& content) {
        WriteLine(position, content);
    });
    Saved = false;
}

void TSelectionList::Show(const TSelection& selection) {
    // In force before the content changes: a signal from here on finds the list to save.
    if (TerminationAction < 0) {
        TerminationAction = Kvetra::Platform::AddTerminationAction(SaveOnTermination, this);
    }
    Publish(selection);
    if (Clock::now() >= NextWrite) {
        Write();
    }
}

void TSelectionList::Finish() {
    Write();
    Kvetra::Platform::RemoveTerminationAction(TerminationAction);
    TerminationAction = -1;
}

void TSelectionList::Finish(const TSelection& selection) {
    Publish(selection);
    Finish();
}

void TSelectionList::Remove() {
    Kvetra::Platform::RemoveTerminationAction(TerminationAction);
    TerminationAction = -1;
    if (const int error = File.Remove(); error != 0) {
        RaiseWriteError(Path, error);
    }
}

void TSelectionList::Write() {
    // Held off meanwhile, an ending signal cannot start a second write of the same file.
    const Kvetra::Platform::TTerminationHold hold;
    const Clock::time_point start = Clock::now();
    if (const int error = File.Replace(Content.Text()); error != 0) {
        RaiseWriteError(Path, error);
    }
    Saved = true;
    const Clock::time_point end = Clock::now();
    NextWrite = end + std::max<Clock::duration>(kWriteInterval, (end - start) * kWriteCostFactor);
}

void TSelectionList::SaveOnTermination(void* list) {
    const auto* self = static_cast<const TSelectionList*>(list);
    if (!self->Saved && self->File.Replace(self->Content.Text()) != 0) {
        // Nothing else can be done in a signal handler: say it in words that need no memory.
        static constexpr char kLost[] = "vantorel: the list of the last selection was not saved\n";
        Kvetra::Platform::WriteStandard(Kvetra::Platform::TStandardStream::Error,
                                        std::string_view(kLost, sizeof kLost - 1));
    }
}

}  // namespace Vantorel
