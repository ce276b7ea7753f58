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
#include "Errors/ErrorLog.h"
#include "Errors/Exceptions.h"
#include "FileSystem/FileFinder.h"
#include "OptimalFill.h"
#include "Options.h"
#include "Platform/Environment.h"
#include "Platform/Keyboard.h"
#include "Platform/Paths.h"
#include "Platform/StandardStreams.h"
#include "Platform/Termination.h"
#include "Text/ConsoleOutput.h"
#include "Text/ConsoleText.h"
#include "Usage.h"
#include "VolumeParser.h"
#include "collection/AllocationUnit.h"
#include "collection/IsoSize.h"
#include "collection/ItemCollection.h"
#include "collection/Media.h"
#include "console/ProgressLine.h"
#include "console/ReadingWarnings.h"
#include "console/SearchReports.h"
#include "console/SizeFormatter.h"
#include "console/SpanReports.h"
#include "language/Messages.h"
#include "lists/Catalog.h"
#include "lists/DiscNames.h"
#include "lists/Exclusions.h"
#include "lists/JsonReport.h"
#include "lists/PlanLists.h"
#include "lists/SelectionList.h"
#include "search/Item.h"
#include "search/Search.h"
#include "search/Span.h"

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
        if (Prompt == nullptr) {
            return;  // nobody is there to answer it (JSON for a program)
        }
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
// there (dividing again whatever that makes too large). Returns the room; divided gets the folders.
std::int64_t DivideForMedia(std::vector<TItem>& items, const std::vector<std::wstring>& directories,
                            std::int64_t room, const TSizeModel& model,
                            std::vector<TDividedFolder>& divided) {
    // Each round divides what is too large for the room left by the rounds before; a folder's
    // structures can only make the room smaller, so the rounds end.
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
TExcluded Exclude(const TExclusions& exclusions, std::vector<TItem>& items,
                  const std::vector<std::wstring>& directories, const TSizeModel& model) {
    const TExcluded excluded = exclusions.Apply(items, directories, model);
    Kvetra::ConsoleWrite(std::cout, Tr(L"Уже записаны, не берутся: файлов/каталогов: "));
    std::cout << excluded.Items;
    Kvetra::ConsoleWrite(std::cout, Tr(L", всего: "));
    WriteSize(std::cout, excluded.Bytes);
    Kvetra::EndConsoleLine();
    return excluded;
}

// The search for one medium, from the sorted items to the closing line. Returns whether it ended on
// its own and what the medium holds: the last combination shown and the items of size 0.
TFill SearchOneMedium(const TOptions& options, std::int64_t room, std::vector<TItem>& items,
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
    // With JSON nobody reads the reports: only the last one is made.
    display.Brief = options.Brief || options.Json;
    display.Stoppable = display.Brief;
    TFill fill = FindOptimalFill(room, items, display);
    if (list != nullptr) {
        list->Finish();
    }
    Kvetra::ConsoleWrite(
        std::cout, fill.Finished ? Tr(L"\nПоиск закончен. Последнее решение оптимальное.")
                                 : Tr(L"\nПоиск прерван. Последнее решение может быть не лучшим."));
    Kvetra::EndConsoleLine();
    fill.Best.insert(fill.Best.end(), empty.begin(), empty.end());
    return fill;
}

// Writes a JSON document on standard output, beside the console stream (which then carries
// nothing). Raises Kvetra::TOutputError when it cannot be written.
void WriteJson(const std::string& document) {
    if (const int error =
            Kvetra::Platform::WriteStandard(Kvetra::Platform::TStandardStream::Output, document);
        error != 0) {
        throw Kvetra::TOutputError(error);
    }
}

// With JSON, a record for people goes to standard error.
void ToPeople(bool json) {
    if (json) {
        Kvetra::SetConsoleTarget(Kvetra::TConsoleTarget::Error);
    }
}

// One run, from the banner to the closing line, in steps: the arguments, what is written besides
// the console (checked before the long work), the reading, and the search for one medium or the
// plan of several.
class TRun {
  public:
    explicit TRun(const TOptions& options) : Options(options) {}

    // optionsError is what reading the options raised, reported after the banner as every other
    // failure is. Returns whether anything could not be read or had to be left out.
    bool Go(const std::exception_ptr& optionsError) {
        PrintUsage();
        Kvetra::EndConsoleLine();
        if (optionsError) {
            std::rethrow_exception(optionsError);
        }
        TakeArguments();
        PrepareOutputs();
        Read();
        ReportOversized(Items, Json.Room);
        // The search's time starts with its announcement.
        Progress->StartSearch();
        Kvetra::ConsoleWrite(std::cout, Tr(L"\nНачинаем поиск решений..."));
        Kvetra::EndConsoleLine();
        Options.Span ? PlanMedia() : FillOneMedium();
        if (Catalog) {
            Catalog->Append(Json.Media, Json.Volume, Items);
        }
        if (Options.Json) {
            WriteJson(JsonDocument(Json, Items, Directories));
        }
        if (Stop) {
            Stop->EndIfRequested();
        }
        return Json.Unreadable > 0 || LeftOut;
    }

  private:
    // The directories, then the volume: a medium named instead of a number is a disc to be
    // mastered, whose items count as the image holds them unless --no-iso.
    void TakeArguments() {
        Directories = CheckedDirectories(Options.Arguments);
        const TVolume given = CheckedVolume(Options.Arguments.back());
        Json.Volume = given.Bytes;
        Json.Medium = given.Medium;
        Json.Iso = Options.Iso || (given.Medium != nullptr && !Options.NoIso);
        // The reading's time starts here: what follows until the first directory is read takes
        // no time worth mentioning.
        Progress = TProgressLine::ForStandardError(Options.Quiet);
        ScreenLine.emplace(*Progress);
        Progress->StartReading();
        Json.Room = ShowVolume(Json.Volume, Json.Iso);
    }

    // A list or catalog that cannot be written, or would lie, is found out now, not after the long
    // work; so is a list of earlier media that cannot be read.
    void PrepareOutputs() {
        if (Options.Output && Options.Span) {
            PlanLists.emplace(*Options.Output, Options.ListForm, Directories, Items);
            PlanLists->Check();
        } else if (Options.Output) {
            List.emplace(*Options.Output, Options.ListForm, Directories, Items);
            List->Check();
        }
        if (Options.Catalog) {
            Catalog.emplace(*Options.Catalog, Directories);
            Catalog->Check();
        }
        for (const std::wstring& path : Options.ExcludeFrom) {
            Exclusions.Read(path);
        }
    }

    // The items of every directory; what earlier media hold left out; with several media, folders
    // larger than a medium divided; the names on the disc; the names the lists cannot carry.
    void Read() {
        TReadingWarnings readReport(*Progress);
        const TSizeModel& model = Json.Iso ? IsoSizes() : ApparentSizes();
        ReadDirectories(Directories, Items, model, &readReport);
        readReport.Finish();
        Json.Unreadable = readReport.Failed();
        if (!Options.ExcludeFrom.empty()) {
            Json.Excluded = Exclude(Exclusions, Items, Directories, model);
        }
        if (Options.Span) {
            Json.Room = DivideForMedia(Items, Directories, Json.Room, model, Json.Divided);
        }
        DiscNames = NameOnDisc(Options, Json.Iso, Items);
        if (Json.Iso) {
            // Whole blocks: bytes below one change no image.
            RoundToAllocationUnit(Items, Json.Room);
        }
        if (Options.Span) {
            LeftOut = SayLeftOut(Items, Directories, Json.Room);
        }
        if (List) {
            if (DiscNames) {
                List->SetDiscNames(*DiscNames);
            }
            List->CheckNames(Json.Room);
        }
        if (PlanLists) {
            if (DiscNames) {
                PlanLists->SetDiscNames(*DiscNames);
            }
            PlanLists->CheckNames(Json.Room);
        }
    }

    // Several media. Ctrl+C keeps the best plan found so far: its lists are written and it is
    // shown, then the run ends as the signal would have ended it.
    void PlanMedia() {
        Stop.emplace();
        TSpanRun run(PlanLists ? &*PlanLists : nullptr, *Progress);
        const TSpanPlan plan = SpanOntoMedia(
            Json.Room, Items, run, {}, [&run](const TSpanPlan& plan) { run.WriteLists(plan); });
        Json.Span = true;
        Json.Complete = !plan.Stopped;
        Json.LowerBound = plan.LowerBound;
        for (const TMedium& medium : plan.Media) {
            Json.Media.push_back(medium.Items);
        }
    }

    // One medium. Without reports to copy from (--brief, --json), Ctrl+C shows the best
    // combination found so far, then ends the run as it would have.
    void FillOneMedium() {
        if (Options.Brief || Options.Json) {
            Stop.emplace();
        }
        TFill fill = SearchOneMedium(Options, Json.Room, Items, List ? &*List : nullptr, *Progress);
        Json.Complete = fill.Finished;
        Json.Media.push_back(std::move(fill.Best));
    }

    const TOptions& Options;
    std::vector<std::wstring> Directories;
    std::vector<TItem> Items;
    std::unique_ptr<TProgressLine> Progress;
    std::optional<TScreenLineRegistration> ScreenLine;
    std::optional<TSelectionList> List;
    std::optional<TPlanLists> PlanLists;
    std::optional<TCatalog> Catalog;
    TExclusions Exclusions;
    std::optional<TDiscNames> DiscNames;
    std::optional<Kvetra::Platform::TStopRequest> Stop;
    bool LeftOut = false;  // a file larger than a medium is left out of the plan
    TJsonRun Json;         // what the run found, as the JSON document says it
};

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

int RunReportingFailures(const std::function<void()>& body, bool json) {
    try {
        body();
        return 0;
    } catch (const Kvetra::TOutputError&) {
        throw;  // the console itself failed: no record can be written there
    } catch (const Kvetra::TSilentException&) {
    } catch (const Kvetra::TAplThrowException& e) {
        ToPeople(json);
        Kvetra::LogAplException(e.SourceFile().c_str(), e.SourceLine(), e.what());
        if (json) {
            WriteJson(JsonError(Kvetra::AnsiToWide(e.what()), e.SourceFile(), e.SourceLine()));
        }
    } catch (const std::exception& e) {
        ToPeople(json);
        Kvetra::LogStdException(e.what());
        if (json) {
            WriteJson(JsonError(Kvetra::AnsiToWide(e.what())));
        }
    } catch (...) {
        ToPeople(json);
        Kvetra::LogUnknownException();
        if (json) {
            WriteJson(JsonError(L"<UNKNOWN_EXCEPTION>"));
        }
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
        // With JSON, standard output carries the document alone: what is for people is left out,
        // and a record goes to standard error.
        const bool json = optionsError ? JsonOption(arguments) : options.Json;
        if (json) {
            Kvetra::SetConsoleTarget(Kvetra::TConsoleTarget::Nowhere);
        }
        bool incomplete = false;
        int status = 0;
        {
            TPressAnyKey pressAnyKey(json ? nullptr : kKeyPrompt, output);
            status = RunReportingFailures(
                [&] {
                    TRun run(options);
                    incomplete = run.Go(optionsError);
                },
                json);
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
