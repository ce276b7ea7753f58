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

#include "Arguments.h"
#include "Base/CheckedArithmetic.h"
#include "Catalog.h"
#include "DiscNames.h"
#include "Errors/ErrorLog.h"
#include "Errors/Exceptions.h"
#include "Exclusions.h"
#include "FileSystem/TreeWalk.h"
#include "IsoSize.h"
#include "Item.h"
#include "ItemCollection.h"
#include "Media.h"
#include "Messages.h"
#include "OptimalFill.h"
#include "Options.h"
#include "PlanLists.h"
#include "Platform/Environment.h"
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
constexpr char kHyphenLine[] =
    "-------------------------------------------------------------------------------\n";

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

// Several media: the planning's progress on the progress line, and (with --output) each medium's
// list, written from the final plan.
class TSpanRun final : public TSpanObserver {
  public:
    TSpanRun(TPlanLists* lists, TProgressLine& progress) : Lists(lists), Progress(progress) {}

    void Improved(const TSpanStatus& status) override { Working(status); }

    void Working(const TSpanStatus& status) override {
        if (Progress.Shows()) {
            Progress.Planning(status.Media, status.Bound, SpanMethodText(status.Method));
        }
    }

    bool StopRequested() override { return Kvetra::Platform::TStopRequest::Requested(); }

    // Writes the lists of the plan's media, as one.
    void WriteLists(const TSpanPlan& plan) {
        if (Lists) {
            Lists->Write(plan);
        }
    }

  private:
    TPlanLists* Lists;
    TProgressLine& Progress;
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
    Kvetra::ConsoleWrite(std::cout, Tr(g_OptionsHelp));
    Kvetra::FlushConsole();
    return 0;
}

// What the disc's own structures take of the volume with --iso; raises TAplThrowException when
// they alone would not fit.
std::int64_t MasteringOverhead(std::int64_t volume) {
    const auto overhead = static_cast<std::int64_t>(IsoSizes().FixedOverhead());
    if (overhead >= volume) {
        Kvetra::RaiseAplError(
            Format(Tr(L"Желаемый объём меньше служебных данных образа ISO 9660 (%s B)"),
                   {std::to_wstring(overhead)}));
    }
    return overhead;
}

// What the name a graft-point list gives an item on the disc may add to its records, when it is
// longer than the item's own (the model counts the own name): a block more for each of the two
// places a longer name can spill over, the root's records and their continuation area.
constexpr std::int64_t kRenamedAllowance = 2 * 2048;

// Echoes the volume and, with --iso, what the disc's own structures take of it. Returns the room
// the search fills.
std::int64_t ShowVolume(std::int64_t volume, bool iso) {
    Kvetra::ConsoleWrite(std::cout, Tr(L"Желаемый объём:  "));
    WriteSize(std::cout, volume);
    Kvetra::EndConsoleLine();
    if (!iso) {
        return volume;
    }
    // The items count what they take on the disc, and the disc's own structures come off the
    // volume first: what the search fills is the rest.
    const std::int64_t overhead = MasteringOverhead(volume);
    Kvetra::ConsoleWrite(std::cout, Tr(L"Из них займут структуры ISO 9660:  "));
    WriteSize(std::cout, overhead);
    Kvetra::EndConsoleLine();
    return volume - overhead;
}

// With a graft-point list, the names the items take on the disc; with --iso too, a renamed item
// counts what its longer name may add to the disc's records.
std::optional<TDiscNames> NameOnDisc(const TOptions& options, bool iso, std::vector<TItem>& items) {
    std::optional<TDiscNames> discNames;
    if (!options.Output || options.ListForm != TListForm::GraftPoints) {
        return discNames;
    }
    discNames.emplace(items);
    if (iso) {
        for (TItem& item : items) {
            if (discNames->Renamed(item) && item.Size <= INT64_MAX - kRenamedAllowance) {
                item.Size += kRenamedAllowance;
            }
        }
    }
    return discNames;
}

// The positions of the items of size 0: they take no room, so a list holds them with any choice.
TSelection EmptyItems(const std::vector<TItem>& items) {
    TSelection empty;
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (items[k].Size == 0) {
            empty.push_back(k);
        }
    }
    return empty;
}

// Several media: every folder larger than a medium is divided into pieces that fit, and said on
// the console; the room of each medium loses what the divided folders' own structures may take
// there (dividing again whatever that makes too large). Returns the room.
std::int64_t DivideForMedia(std::vector<TItem>& items, const std::vector<std::wstring>& directories,
                            std::int64_t room, const TSizeModel& model) {
    // Each round divides what is too large for the room left by the rounds before; a folder's
    // structures can only make the room smaller, so the rounds end.
    std::vector<TDividedFolder> divided;
    std::uint64_t overhead = 0;
    for (;;) {
        const std::vector<TDividedFolder> more = DivideLargeFolders(
            items, directories, room - static_cast<std::int64_t>(overhead), model);
        if (more.empty()) {
            break;
        }
        for (const TDividedFolder& folder : more) {
            overhead = Kvetra::SaturatingAdd(overhead, folder.Overhead);
        }
        if (overhead >= static_cast<std::uint64_t>(room)) {
            Kvetra::RaiseAplError(Tr(L"Желаемый объём меньше структур разделённых каталогов"));
        }
        divided.insert(divided.end(), more.begin(), more.end());
    }
    if (divided.empty()) {
        return room;
    }
    Kvetra::ConsoleWrite(std::cout, "\n");
    Kvetra::ConsoleWrite(std::cout, kHyphenLine);
    Kvetra::ConsoleWrite(std::cout,
                         Tr(L"Каталоги больше носителя разделены на части (сколько частей):"));
    std::cout << '\n';
    for (const TDividedFolder& folder : divided) {
        WriteItemName(folder.Name);
        std::cout << '\t' << folder.Pieces << '\n';
    }
    if (overhead > 0) {
        Kvetra::ConsoleWrite(std::cout, Tr(L"Их структуры на каждом носителе займут:  "));
        WriteSize(std::cout, static_cast<std::int64_t>(overhead));
        std::cout << '\n';
    }
    Kvetra::ConsoleWrite(std::cout, kHyphenLine);
    Kvetra::FlushConsole();
    return room - static_cast<std::int64_t>(overhead);
}

// Several media: what is still larger than a medium (a file) is left out, and each is named on
// standard error. Returns whether any was.
bool SayLeftOut(const std::vector<TItem>& items, const std::vector<std::wstring>& directories,
                std::int64_t room) {
    bool any = false;
    for (const TItem& item : items) {
        if (item.Size > room) {
            Kvetra::WriteErrorLine(L"'" +
                                   Kvetra::ShowableText(Kvetra::PathBelow(
                                       directories[item.Directory], EntryName(item))) +
                                   L"' is larger than a medium and is left out");
            any = true;
        }
    }
    return any;
}

// Leaves out what the lists of earlier media name, and says how much that was.
void Exclude(const TExclusions& exclusions, std::vector<TItem>& items,
             const std::vector<std::wstring>& directories, const TSizeModel& model) {
    const TExcluded excluded = exclusions.Apply(items, directories, model);
    Kvetra::ConsoleWrite(std::cout, Tr(L"Уже записаны, не берутся: файлов/каталогов: "));
    std::cout << excluded.Items;
    Kvetra::ConsoleWrite(std::cout, Tr(L", всего: "));
    WriteSize(std::cout, excluded.Bytes);
    Kvetra::EndConsoleLine();
}

// The search for one medium, from the sorted items to the closing line. Returns what the medium
// holds: the last combination shown and the items of size 0.
TSelection SearchOneMedium(const TOptions& options, std::int64_t room, std::vector<TItem>& items,
                           TSelectionList* list, TProgressLine& progress) {
    SortLargestFirst(items);
    const TSelection empty = EmptyItems(items);
    if (list != nullptr) {
        list->AddToEverySelection(empty);
    }
    TFillDisplay display;
    display.List = list;
    // Progress costs the search a call every few thousand steps: none when nothing is shown.
    if (progress.Shows()) {
        display.Progress = [&progress](std::uint64_t visited, std::int64_t best) {
            progress.Searching(visited, best);
        };
    }
    display.Brief = options.Brief;
    display.Stoppable = options.Brief;
    TFill fill = FindOptimalFill(room, items, display);
    if (list != nullptr) {
        list->Finish();
    }
    Kvetra::ConsoleWrite(
        std::cout, fill.Finished ? Tr(L"\nПоиск закончен. Последнее решение оптимальное.")
                                 : Tr(L"\nПоиск прерван. Последнее решение может быть не лучшим."));
    Kvetra::EndConsoleLine();
    fill.Best.insert(fill.Best.end(), empty.begin(), empty.end());
    return std::move(fill.Best);
}

// The whole run, from the banner to the closing line. optionsError is what reading the options
// raised, reported after the banner as every other failure is. Returns whether anything could not
// be read.
bool Run(const TOptions& options, const std::exception_ptr& optionsError) {
    PrintUsage();
    Kvetra::EndConsoleLine();
    if (optionsError) {
        std::rethrow_exception(optionsError);
    }
    const std::vector<std::wstring> directories = CheckedDirectories(options.Arguments);
    // The volume is looked at only when all the directories are good. A medium named instead of a
    // number is a disc to be mastered: its items count as the image holds them, unless --no-iso.
    const TVolume given = CheckedVolume(options.Arguments.back());
    const std::int64_t volume = given.Bytes;
    const bool iso = options.Iso || (given.Medium != nullptr && !options.NoIso);

    // The reading's time starts here: what follows until the first directory is read takes no time
    // worth mentioning.
    std::unique_ptr<TProgressLine> progress = TProgressLine::ForStandardError(options.Quiet);
    const TScreenLineRegistration screenLine(*progress);
    progress->StartReading();
    std::int64_t room = ShowVolume(volume, iso);

    // A list that cannot be written, or would lie, is found out now, not after the long work
    // (with --span, the first medium's: the others go to the same folder).
    std::vector<TItem> items;
    std::optional<TSelectionList> list;
    std::optional<TPlanLists> planLists;
    if (options.Output && options.Span) {
        planLists.emplace(*options.Output, options.ListForm, directories, items);
        planLists->Check();
    } else if (options.Output) {
        list.emplace(*options.Output, options.ListForm, directories, items);
        list->Check();
    }
    std::optional<TCatalog> catalog;
    if (options.Catalog) {
        catalog.emplace(*options.Catalog, directories);
        catalog->Check();
    }
    TExclusions exclusions;
    for (const std::wstring& path : options.ExcludeFrom) {
        exclusions.Read(path);
    }

    TReadReport readReport(*progress);
    const TSizeModel& model = iso ? IsoSizes() : ApparentSizes();
    ReadDirectories(directories, items, model, &readReport);
    readReport.Finish();
    if (!options.ExcludeFrom.empty()) {
        Exclude(exclusions, items, directories, model);
    }
    bool leftOut = false;
    if (options.Span) {
        room = DivideForMedia(items, directories, room, model);
        leftOut = SayLeftOut(items, directories, room);
    }
    const std::optional<TDiscNames> discNames = NameOnDisc(options, iso, items);
    if (list) {
        if (discNames) {
            list->SetDiscNames(*discNames);
        }
        list->CheckNames(room);
    }
    if (planLists) {
        if (discNames) {
            planLists->SetDiscNames(*discNames);
        }
        planLists->CheckNames(room);
    }
    ReportOversized(items, room);

    // The search's time starts with its announcement.
    progress->StartSearch();
    Kvetra::ConsoleWrite(std::cout, Tr(L"\nНачинаем поиск решений..."));
    Kvetra::EndConsoleLine();
    if (options.Span) {
        // Ctrl+C keeps the best plan found so far: its lists are written and it is shown, then the
        // run ends as the signal would have ended it.
        Kvetra::Platform::TStopRequest stop;
        TSpanRun run(planLists ? &*planLists : nullptr, *progress);
        const TSpanPlan plan = SpanOntoMedia(
            room, items, run, {}, [&run](const TSpanPlan& plan) { run.WriteLists(plan); });
        if (catalog) {
            std::vector<TSelection> media;
            for (const TMedium& medium : plan.Media) {
                media.push_back(medium.Items);
            }
            catalog->Append(media, volume, items);
        }
        stop.EndIfRequested();
        return readReport.Incomplete() || leftOut;
    }
    // Without reports to copy from, Ctrl+C shows the best combination found so far, then ends the
    // run as it would have.
    std::optional<Kvetra::Platform::TStopRequest> stop;
    if (options.Brief) {
        stop.emplace();
    }
    const TSelection chosen =
        SearchOneMedium(options, room, items, list ? &*list : nullptr, *progress);
    if (catalog) {
        catalog->Append({chosen}, volume, items);
    }
    if (stop) {
        stop->EndIfRequested();
    }
    return readReport.Incomplete();
}

// The language of every text: --lang's, or the environment's VANTOREL_LANG, or Russian. A
// language the program does not speak, asked for with --lang, is an error once the banner is out;
// in the environment it is passed over.
void ChooseLanguage(const std::vector<std::wstring>& arguments) {
    TLanguage language = TLanguage::Russian;
    if (const std::optional<std::wstring> asked = LanguageOption(arguments)) {
        if (LanguageOfName(*asked, language)) {
            SetLanguage(language);
        }
    } else if (const std::optional<std::wstring> environment =
                   Kvetra::Platform::EnvironmentVariable(L"VANTOREL_LANG")) {
        if (LanguageOfName(*environment, language)) {
            SetLanguage(language);
        }
    }
}

}  // namespace

void ReadDirectories(const std::vector<std::wstring>& directories, std::vector<TItem>& items,
                     const TSizeModel& model, Kvetra::TReadListener* listener) {
    for (std::size_t k = 0; k < directories.size(); ++k) {
        const std::wstring prefix = ItemNamePrefix(k, directories.size());
        // Announced before it is read: reading a large tree takes a while.
        Kvetra::ConsoleWrite(std::cout, Tr(L"Чтение каталога "));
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
        ChooseLanguage(arguments);
        TOptions options;
        std::exception_ptr optionsError;
        try {
            // As GNU tools do: options anywhere, unless POSIXLY_CORRECT asks for them first.
            options = ParseOptions(
                arguments, !Kvetra::Platform::EnvironmentVariable(L"POSIXLY_CORRECT").has_value());
        } catch (...) {
            optionsError = std::current_exception();
        }
        if (!optionsError && (options.Help || options.Version)) {
            return Show(options);
        }
        bool incomplete = false;
        int status = 0;
        {
            TPressAnyKey pressAnyKey(kKeyPrompt, output);
            status = RunReportingFailures([&] { incomplete = Run(options, optionsError); });
        }
        if (output.Failure() != 0) {
            throw Kvetra::TOutputError(output.Failure());  // the prompt itself could not be written
        }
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
