#include "PlanLists.h"

#include "ListLines.h"
#include "ListPattern.h"
#include "OutputTarget.h"
#include "Platform/OutputFile.h"
#include "Platform/Termination.h"
#include "Text/ConsoleOutput.h"
#include "Text/ConsoleText.h"

namespace Vantorel {
struct TPlanLists::TState {
    TState(const std::wstring& pattern, TListForm form,
           const std::vector<std::wstring>& directories, const std::vector<TItem>& items)
        : Pattern(pattern), Directories(directories), Lines(form, directories, items) {}

    std::wstring Pattern;
    const std::vector<std::wstring>& Directories;
    TListLines Lines;
    // The lists being written, and what each is written with (kept until they are published).
    std::vector<std::unique_ptr<Kvetra::Platform::TOutputFile>> Files;
    std::vector<std::string> Contents;
    int TerminationAction = -1;

    // A signal that ends the run while the lists wait takes their temporaries away.
    static void DiscardOnTermination(void* context) {
        for (const auto& file : static_cast<TState*>(context)->Files) {
            file->Discard();
        }
    }

    void Forget() noexcept {
        Kvetra::Platform::RemoveTerminationAction(TerminationAction);
        TerminationAction = -1;
        for (const auto& file : Files) {
            file->Discard();
        }
        Files.clear();
        Contents.clear();
    }
};

TPlanLists::TPlanLists(const std::wstring& pattern, TListForm form,
                       const std::vector<std::wstring>& directories,
                       const std::vector<TItem>& items)
    : State(std::make_unique<TState>(pattern, form, directories, items)) {}

TPlanLists::~TPlanLists() {
    State->Forget();
}

void TPlanLists::SetDiscNames(const TDiscNames& names) {
    State->Lines.SetDiscNames(names);
}

void TPlanLists::CheckNames(std::int64_t room) const {
    State->Lines.CheckNames(room);
}

void TPlanLists::Check() const {
    for (const std::size_t medium : {1, 2}) {
        const std::wstring path = MediumListPath(State->Pattern, medium);
        CheckOutputTarget(Kvetra::Platform::TOutputFile(path), path, State->Directories);
    }
}

void TPlanLists::Write(const TSpanPlan& plan) {
    State->Forget();
    for (std::size_t k = 0; k < plan.Media.size(); ++k) {
        const std::wstring path = MediumListPath(State->Pattern, k + 1);
        auto file = std::make_unique<Kvetra::Platform::TOutputFile>(path);
        CheckOutputTarget(*file, path, State->Directories);
        std::string content;
        for (const std::size_t position : plan.Media[k].Items) {
            State->Lines.Append(position, content);
        }
        State->Files.push_back(std::move(file));
        State->Contents.push_back(std::move(content));
    }
    State->TerminationAction =
        Kvetra::Platform::AddTerminationAction(TState::DiscardOnTermination, State.get());
    for (std::size_t k = 0; k < State->Files.size(); ++k) {
        if (const int error = State->Files[k]->Stage(State->Contents[k]); error != 0) {
            State->Forget();
            RaiseWriteError(MediumListPath(State->Pattern, k + 1), error);
        }
    }
    int failed = 0;
    std::size_t failedMedium = 0;
    {
        const Kvetra::Platform::TTerminationHold hold;
        for (std::size_t k = 0; k < State->Files.size(); ++k) {
            if (const int error = State->Files[k]->Publish(); error != 0 && failed == 0) {
                failed = error;
                failedMedium = k + 1;
            }
        }
    }
    State->Forget();
    if (failed != 0) {
        RaiseWriteError(MediumListPath(State->Pattern, failedMedium), failed);
    }
    for (const TMedium& medium : plan.Media) {
        State->Lines.SayDuplicateNames({&medium.Items});
    }
    // What an earlier run left beyond this plan would be taken for part of it.
    for (std::size_t medium = plan.Media.size() + 1;; ++medium) {
        const std::wstring path = MediumListPath(State->Pattern, medium);
        const Kvetra::Platform::TOutputFile stale(path);
        if (stale.Kind() != Kvetra::Platform::TOutputFile::TKind::Replaced || !stale.Exists()) {
            break;
        }
        if (const int error = stale.Remove(); error != 0) {
            RaiseWriteError(path, error);
        }
        Kvetra::WriteErrorLine(L"removed '" + Kvetra::ShowableText(path) +
                               L"', a list of an earlier plan beyond this one's " +
                               std::to_wstring(plan.Media.size()) + L" media");
    }
}

}  // namespace Vantorel
