#include "Driver.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "AllocationUnit.h"
#include "DiscNames.h"
#include "Errors/ErrorLog.h"
#include "Errors/Exceptions.h"
#include "IsoSize.h"
#include "Item.h"
#include "ItemCollection.h"
#include "Options.h"
#include "Platform/Keyboard.h"
#include "Platform/Paths.h"
#include "Platform/StandardStreams.h"
#include "Platform/Termination.h"
#include "ProgressLine.h"
#include "ReadReport.h"
#include "Search.h"
#include "SearchReports.h"
#include "SelectionList.h"
#include "SizeFormatter.h"
#include "Span.h"
#include "SpanReports.h"
#include "Text/ConsoleOutput.h"
#include "Text/ConsoleText.h"
#include "Usage.h"
#include "VolumeParser.h"

namespace Vantorel {
namespace {

constexpr char kKeyPrompt[] = "\nPress any Key...\n";

// Shows the key prompt when it goes out of scope, and when standard input and standard output are
// both a terminal throws away the keys pressed before it and waits for one new key. With either of
// them redirected nobody is looking at the prompt, or nobody can answer it: a run whose output goes
// to a file or a pager must not sit waiting for a key. Being a scope guard, it also runs when a
// failure escapes the error log.
class TPressAnyKey {
  public:
    TPressAnyKey(const char* prompt, const Kvetra::TConsoleOutput& output)
        : Prompt(prompt), Output(output) {}
    ~TPressAnyKey() {
        // Plain ASCII: written directly, and flushed so that it shows before the wait. A failure
        // here is the output's, which the run reports once it is over.
        std::cout << Prompt << std::flush;
        namespace Platform = Kvetra::Platform;
        if (Output.Failure() != 0 || !Platform::IsTerminal(Platform::TStandardStream::Input) ||
            !Platform::IsTerminal(Platform::TStandardStream::Output)) {
            return;
        }
        // One key mode for the drain and the wait, so that no key is split between the two.
        const Platform::TKeyInputMode keyMode;
        while (Platform::_kbhit() != 0) {
            Platform::_getch();
        }
        Platform::_getch();
    }
    TPressAnyKey(const TPressAnyKey&) = delete;
    TPressAnyKey& operator=(const TPressAnyKey&) = delete;

  private:
    const char* Prompt;
    const Kvetra::TConsoleOutput& Output;
};

// The prefix that tells apart the items of several directories: the directory's position from 1
// and a backslash. The backslash is a label here, not a path separator, so it is the same on every
// platform.
std::wstring ItemNamePrefix(std::size_t position, std::size_t count) {
    std::wostringstream prefix;
    if (count > 1) {
        prefix << position + 1 << L'\\';
    }
    return prefix.str();
}

// Makes the progress line the screen's line for as long as it lives, so that everything written
// to the screen clears it first.
class TScreenLineRegistration {
  public:
    explicit TScreenLineRegistration(Kvetra::TScreenLine& line) { Kvetra::SetScreenLine(&line); }
    ~TScreenLineRegistration() { Kvetra::SetScreenLine(nullptr); }
    TScreenLineRegistration(const TScreenLineRegistration&) = delete;
    TScreenLineRegistration& operator=(const TScreenLineRegistration&) = delete;
};

// The list file of medium `medium` (from 1): the pattern with every "%d" replaced by its number.
std::wstring MediumListPath(const std::wstring& pattern, std::size_t medium) {
    std::wstring path = pattern;
    const std::wstring number = std::to_wstring(medium);
    for (std::size_t at = path.find(L"%d"); at != std::wstring::npos;
         at = path.find(L"%d", at + number.size())) {
        path.replace(at, 2, number);
    }
    return path;
}

// Several media: what the planning shows on the console, and (with --output) each medium's list,
// kept current while its search runs and complete once it has ended.
class TSpanRun final : public TConsoleSpanObserver {
  public:
    TSpanRun(const std::vector<TItem>& items, const TOptions& options,
             const std::vector<std::wstring>& directories, const TDiscNames* discNames,
             TProgressLine& progress)
        : TConsoleSpanObserver(items),
          Options(options),
          Directories(directories),
          DiscNames(discNames),
          Progress(progress) {}

    void MediumStarted(std::size_t medium, std::size_t unplaced, std::int64_t total) override {
        TConsoleSpanObserver::MediumStarted(medium, unplaced, total);
        Progress.StartSearch();
        if (Options.Output) {
            Lists.push_back(MakeList(medium));
        }
    }

    void Report(std::size_t medium, std::int64_t remainder, const TSelection& selection) override {
        // One hold for the report and its list: a signal finds the two in agreement.
        const Kvetra::Platform::TTerminationHold hold;
        TConsoleSpanObserver::Report(medium, remainder, selection);
        if (!Lists.empty()) {
            Lists.back()->Show(selection);
        }
    }

    void Searching(std::size_t, std::uint64_t visited, std::int64_t best) override {
        Progress.Searching(visited, best);
    }

    void MediumFinished(std::size_t, const TMedium& contents) override {
        if (!Lists.empty()) {
            Lists.back()->Finish(contents.Items);
        }
    }

    // Brings the lists in line with the final plan, which may have packed the last media anew
    // onto fewer.
    void Conclude(const TSpanPlan& plan) {
        if (Lists.empty()) {
            return;
        }
        for (std::size_t k = plan.FirstChanged; k < plan.Media.size(); ++k) {
            Lists[k]->Finish(plan.Media[k].Items);
        }
        for (std::size_t k = plan.Media.size(); k < Lists.size(); ++k) {
            Lists[k]->Remove();
        }
    }

  private:
    std::unique_ptr<TSelectionList> MakeList(std::size_t medium) const {
        auto list = std::make_unique<TSelectionList>(MediumListPath(*Options.Output, medium),
                                                     Options.ListForm, Directories, Items);
        if (DiscNames != nullptr) {
            list->SetDiscNames(*DiscNames);
        }
        return list;
    }

    const TOptions& Options;
    const std::vector<std::wstring>& Directories;
    const TDiscNames* DiscNames;
    TProgressLine& Progress;
    std::vector<std::unique_ptr<TSelectionList>> Lists;
};

// A run that only shows something (--help, --version): no key prompt, exit code 0.
int Show(const TOptions& options) {
    if (options.Version) {
        std::cout << "vantorel " << VANTOREL_VERSION;
        Kvetra::EndConsoleLine();
        return 0;
    }
    PrintUsage();
    Kvetra::EndConsoleLine();
    Kvetra::ConsoleWrite(std::cout, g_OptionsHelp);
    Kvetra::FlushConsole();
    return 0;
}

// What the disc's own structures take of the volume with --iso; raises TAplThrowException when
// they alone would not fit.
std::int64_t MasteringOverhead(std::int64_t volume) {
    const auto overhead = static_cast<std::int64_t>(IsoSizes().FixedOverhead());
    if (overhead >= volume) {
        std::wostringstream message;
        message << L"Желаемый объём меньше служебных данных образа ISO 9660 (" << overhead
                << L" B)";
        Kvetra::RaiseAplError(message.str());
    }
    return overhead;
}

// What the name a graft-point list gives an item on the disc may add to its records, when it is
// longer than the item's own (the model counts the own name): a block more for each of the two
// places a longer name can spill over, the root's records and their continuation area.
constexpr std::int64_t kRenamedAllowance = 2 * 2048;

// The whole run, from the banner to the closing line. optionsError is what reading the options
// raised, reported after the banner as every other failure is. Returns whether anything could not
// be read.
bool Run(const TOptions& options, const std::exception_ptr& optionsError) {
    PrintUsage();
    Kvetra::EndConsoleLine();
    if (optionsError) {
        std::rethrow_exception(optionsError);
    }

    const std::vector<std::wstring>& arguments = options.Arguments;
    if (arguments.size() < 2) {
        Kvetra::RaiseAplError(L"Недопустимое количество аргументов. См. Использовние");
    }

    // Each directory is checked as soon as it is taken, so the first bad one in argument order is
    // the one reported; the volume is looked at only when all of them are good.
    std::vector<std::wstring> directories;
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        directories.push_back(arguments[i]);
        if (!Kvetra::Platform::PathIsDirectoryW(directories.back())) {
            std::wostringstream message;
            message << L"Каталог '" << Kvetra::ShowableText(directories.back()) << L"' не найден";
            Kvetra::RaiseAplError(message.str());
        }
    }

    const std::int64_t volume = ParseVolume(arguments.back());
    if (volume <= 0) {
        Kvetra::RaiseAplError(L"Желаемый размер должен быть больше нуля");
    }

    // The reading's time starts here: what follows until the first directory is read takes no time
    // worth mentioning.
    std::unique_ptr<TProgressLine> progress = TProgressLine::ForStandardError(options.Quiet);
    const TScreenLineRegistration screenLine(*progress);
    progress->StartReading();
    Kvetra::ConsoleWrite(std::cout, "Желаемый объём:  ");
    WriteSize(std::cout, volume);
    Kvetra::EndConsoleLine();
    // With --iso the items count what they take on the disc, and the disc's own structures come off
    // the volume first: what the search fills is the rest.
    std::int64_t room = volume;
    if (options.Iso) {
        const std::int64_t overhead = MasteringOverhead(volume);
        Kvetra::ConsoleWrite(std::cout, "Из них займут структуры ISO 9660:  ");
        WriteSize(std::cout, overhead);
        Kvetra::EndConsoleLine();
        room = volume - overhead;
    }

    // A list that cannot be written is found out now, not after the long work (with --span, the
    // first medium's: the others go to the same folder).
    std::vector<TItem> items;
    std::optional<TSelectionList> list;
    if (options.Output) {
        list.emplace(options.Span ? MediumListPath(*options.Output, 1) : *options.Output,
                     options.ListForm, directories, items);
        list->Check();
    }

    TReadReport readReport(*progress);
    ReadDirectories(directories, items, options.Iso ? IsoSizes() : ApparentSizes(), &readReport);
    readReport.Finish();
    std::optional<TDiscNames> discNames;
    if (options.Output && options.ListForm == TListForm::GraftPoints) {
        discNames.emplace(items);
        if (options.Iso) {
            for (TItem& item : items) {
                if (discNames->Renamed(item) && item.Size <= INT64_MAX - kRenamedAllowance) {
                    item.Size += kRenamedAllowance;
                }
            }
        }
    }
    if (options.Iso) {
        RoundToAllocationUnit(items, room);  // whole blocks: bytes below one change no image
    }
    ReportOversized(items, room);

    // The search's time starts with its announcement.
    progress->StartSearch();
    Kvetra::ConsoleWrite(std::cout, "\nНачинаем поиск решений...");
    Kvetra::EndConsoleLine();
    if (options.Span) {
        list.reset();  // only a probe: each medium has a list of its own
        TSpanRun run(items, options, directories, discNames ? &*discNames : nullptr, *progress);
        run.Conclude(SpanOntoMedia(room, items, run));
        return readReport.Incomplete();
    }
    if (list && discNames) {
        list->SetDiscNames(*discNames);
    }
    // Progress costs the search a call every few thousand steps: none when nothing is shown.
    TSearchProgress searching;
    if (progress->Shows()) {
        searching = [&progress](std::uint64_t visited, std::int64_t best) {
            progress->Searching(visited, best);
        };
    }
    FindOptimalFill(
        room, items,
        [&list](std::int64_t, const TSelection& selection) {
            if (list) {
                list->Show(selection);
            }
        },
        searching);
    if (list) {
        list->Finish();
    }
    Kvetra::ConsoleWrite(std::cout, "\nПоиск закончен. Последнее решение оптимальное.");
    Kvetra::EndConsoleLine();
    return readReport.Incomplete();
}

}  // namespace

void ReadDirectories(const std::vector<std::wstring>& directories, std::vector<TItem>& items,
                     const TSizeModel& model, Kvetra::TReadListener* listener) {
    for (std::size_t k = 0; k < directories.size(); ++k) {
        const std::wstring prefix = ItemNamePrefix(k, directories.size());
        // Announced before it is read: reading a large tree takes a while.
        Kvetra::ConsoleWrite(std::cout, "Чтение каталога ");
        Kvetra::ConsoleWrite(std::cout, prefix);
        Kvetra::ConsoleWrite(std::cout, ": ");
        Kvetra::ConsoleWrite(std::cout, Kvetra::ShowableText(directories[k]));
        Kvetra::ConsoleWrite(std::cout, " ...");
        Kvetra::EndConsoleLine();
        if (listener != nullptr) {
            listener->Progress(0, 0, directories[k]);  // the directory at work is a new one
        }
        CollectItems(directories[k], prefix, items, static_cast<std::uint32_t>(k), model, listener);
    }
}

int RunReportingFailures(const std::function<void()>& body) {
    try {
        body();
        return 0;
    } catch (const Kvetra::TOutputError&) {
        throw;  // the console itself failed: no record can be written there
    } catch (const Kvetra::TSilentException&) {
    } catch (const Kvetra::TAplThrowException& e) {
        Kvetra::LogAplException(e.SourceFile().c_str(), e.SourceLine(), e.what());
    } catch (const std::exception& e) {
        Kvetra::LogStdException(e.what());
    } catch (...) {
        Kvetra::LogUnknownException();
    }
    return 1;
}

int WideMain(int argc, const wchar_t* const argv[]) {
    Kvetra::Platform::PrepareStandardStreams();
    const Kvetra::TConsoleOutput output;
    try {
        const std::vector<std::wstring> arguments(argv + std::min(argc, 1), argv + argc);
        TOptions options;
        std::exception_ptr optionsError;
        try {
            options = ParseOptions(arguments);
        } catch (...) {
            optionsError = std::current_exception();
        }
        if (!optionsError && (options.Help || options.Version)) {
            return Show(options);
        }
        TPressAnyKey pressAnyKey(kKeyPrompt, output);
        bool incomplete = false;
        const int status = RunReportingFailures([&] { incomplete = Run(options, optionsError); });
        // A run that ended normally but could not read everything says so in its exit code too.
        return status == 0 && incomplete ? 2 : status;
    } catch (const Kvetra::TOutputError& e) {
        // Said once, where it can still be read, and the run ends: searching on with nowhere to
        // show the answer would only waste the user's time.
        Kvetra::WriteErrorLine(L"cannot write to standard output: " +
                               Kvetra::Platform::ErrorText(e.ErrorNumber()));
        return 1;
    } catch (...) {
        // Writing an error record failed. The handler makes sure the prompt above has been shown
        // (an exception with no handler at all may end the program without unwinding); the
        // failure then ends the program.
        throw;
    }
}

}  // namespace Vantorel
