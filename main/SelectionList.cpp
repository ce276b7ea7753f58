#include "SelectionList.h"

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>

#include "Errors/Exceptions.h"
#include "GraftPoint.h"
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

[[noreturn]] void RaiseLineFeed(const std::wstring& path) {
    std::wostringstream message;
    message << L"Путь '" << Kvetra::ShowableText(path)
            << L"' содержит перевод строки, и список по строкам его не передаст: используйте -0 "
               L"(--null)";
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

std::wstring TSelectionList::PathOf(const TItem& item) const {
    std::wstring path = Directories[item.Directory];
    if (path.empty() || path.back() != Kvetra::Platform::kPathSeparator) {
        path += Kvetra::Platform::kPathSeparator;
    }
    path += EntryName(item);
    return path;
}

void TSelectionList::CheckNames(std::int64_t room) const {
    if (Form == TListForm::Null) {
        return;  // a zero byte is in no name
    }
    for (const TItem& item : Items) {
        if (item.Size > room) {
            continue;
        }
        const std::wstring path = PathOf(item);
        if (Form == TListForm::Lines && path.find(L'\n') != std::wstring::npos) {
            RaiseLineFeed(path);
        }
        if (Form == TListForm::GraftPoints &&
            !GraftPointLine(
                DiscNames != nullptr ? DiscNames->NameOf(item) : std::wstring(EntryName(item)),
                path)) {
            RaiseUncarried(path);
        }
    }
}

void TSelectionList::WriteLine(std::size_t position, std::string& content) const {
    const TItem& item = Items[position];
    const std::wstring path = PathOf(item);
    if (Form == TListForm::GraftPoints) {
        const std::optional<std::wstring> line = GraftPointLine(
            DiscNames != nullptr ? DiscNames->NameOf(item) : std::wstring(EntryName(item)), path);
        if (!line) {
            RaiseUncarried(path);
        }
        content += Kvetra::Platform::PathToListBytes(*line);
    } else {
        if (Form == TListForm::Lines && path.find(L'\n') != std::wstring::npos) {
            RaiseLineFeed(path);  // CheckNames refused it already; a list never carries it
        }
        content += Kvetra::Platform::PathToListBytes(path);
    }
    content += Form == TListForm::Null ? '\0' : '\n';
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
    if (Form == TListForm::GraftPoints) {
        return;  // such items are given names of their own on the disc
    }
    // The directories (their positions from 1) of each entry name in the list, in the order met.
    std::map<std::wstring_view, std::vector<std::uint32_t>> directories;
    const auto count = [&](const TSelection& positions) {
        for (const std::size_t position : positions) {
            directories[EntryName(Items[position])].push_back(Items[position].Directory + 1);
        }
    };
    count(Content.Selection());
    count(Everywhere);
    for (auto& [name, from] : directories) {
        if (from.size() < 2) {
            continue;
        }
        std::sort(from.begin(), from.end());
        std::wostringstream line;
        line << L"the list holds " << from.size() << L" items named '" << Kvetra::ShowableText(name)
             << L"' (from directories ";
        for (std::size_t k = 0; k < from.size(); ++k) {
            line << (k == 0 ? L"" : k + 1 == from.size() ? L" and " : L", ") << from[k];
        }
        line << L"): copied into one folder, they would overwrite each other";
        Kvetra::WriteErrorLine(line.str());
    }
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
