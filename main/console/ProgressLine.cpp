#include "ProgressLine.h"

#include <algorithm>
#include <sstream>

#include "Platform/CodePage.h"
#include "Platform/StandardStreams.h"
#include "SizeFormatter.h"
#include "Text/ConsoleText.h"
#include "language/Messages.h"

namespace Vantorel {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kReadingDelay = std::chrono::milliseconds(500);
constexpr auto kSearchDelay = std::chrono::seconds(1);
constexpr auto kRefreshInterval = std::chrono::milliseconds(100);

// A count with its thousands apart, as people read long numbers: 12 345 678.
std::wstring Grouped(std::uint64_t value) {
    std::wstring digits = std::to_wstring(value);
    for (std::size_t i = digits.size(); i > 3; i -= 3) {
        digits.insert(i - 3, 1, L' ');
    }
    return digits;
}

// A byte count as the reports show it, without the exact count: "12.34 GB", "512 B".
std::wstring ShortSize(std::int64_t bytes) {
    std::ostringstream text;
    WriteSize(text, bytes);
    std::string shown = text.str();
    if (const std::size_t exact = shown.find(" ("); exact != std::string::npos) {
        shown.erase(exact);
    }
    return Kvetra::AnsiToWide(shown);
}

// head, then as much of the end of tail as fits in columns - 1 characters: the end of a path says
// most about where the reading is.
std::wstring Fitted(const std::wstring& head, const std::wstring& tail, int columns) {
    const std::size_t room = static_cast<std::size_t>(std::max(columns, 20) - 1);
    if (head.size() + tail.size() <= room) {
        return head + tail;
    }
    if (head.size() + 3 >= room) {
        return head.substr(0, room);
    }
    return head + L"..." + tail.substr(tail.size() - (room - head.size() - 3));
}

}  // namespace

TProgressLine::TProgressLine(int columns, TWriter write, TClock clock)
    : Enabled(true),
      Columns(std::max(columns, 20)),
      Write(std::move(write)),
      Now(std::move(clock)) {}

TProgressLine::~TProgressLine() {
    Clear();
}

std::unique_ptr<TProgressLine> TProgressLine::ForStandardError(bool quiet) {
    namespace Platform = Kvetra::Platform;
    if (quiet || !Platform::IsTerminal(Platform::TStandardStream::Error)) {
        return std::make_unique<TProgressLine>();
    }
    const int columns = Platform::TerminalColumns(Platform::TStandardStream::Error);
    return std::make_unique<TProgressLine>(
        columns > 0 ? columns : 80,
        [](const std::string& bytes) {
            Platform::WriteStandard(Platform::TStandardStream::Error, bytes);
        },
        [] { return Clock::now(); });
}

void TProgressLine::StartReading() {
    Start(kReadingDelay);
}

void TProgressLine::StartSearch() {
    Start(kSearchDelay);
}

void TProgressLine::Start(Clock::duration delay) {
    if (!Enabled) {
        return;
    }
    const std::lock_guard guard(Lock);
    Started = Now();
    NextRefresh.store((Started + delay).time_since_epoch().count());
}

bool TProgressLine::RefreshDue(Clock::time_point now) {
    std::int64_t due = NextRefresh.load(std::memory_order_relaxed);
    const std::int64_t ticks = now.time_since_epoch().count();
    if (ticks < due) {
        return false;
    }
    const std::int64_t next = (now + kRefreshInterval).time_since_epoch().count();
    // One caller claims each refresh; the others go on with their work.
    return NextRefresh.compare_exchange_strong(due, next);
}

void TProgressLine::Reading(std::uint64_t entries, std::uint64_t bytes,
                            const std::wstring& directory) {
    if (!Enabled || !RefreshDue(Now())) {
        return;
    }
    const std::lock_guard guard(Lock);
    Draw(ReadingText(entries, bytes, directory, Columns));
}

template <typename TMakeText>
void TProgressLine::DrawTimed(const TMakeText& text) {
    if (!Enabled) {
        return;
    }
    const Clock::time_point now = Now();
    if (!RefreshDue(now)) {
        return;
    }
    const std::lock_guard guard(Lock);
    Draw(text(std::chrono::duration_cast<std::chrono::milliseconds>(now - Started)));
}

void TProgressLine::Searching(std::uint64_t visited, std::int64_t best) {
    DrawTimed([&](std::chrono::milliseconds elapsed) {
        return SearchingText(visited, elapsed, best, Columns);
    });
}

void TProgressLine::Planning(std::size_t media, std::size_t bound, const std::wstring& what) {
    DrawTimed([&](std::chrono::milliseconds elapsed) {
        return PlanningText(media, bound, what, elapsed, Columns);
    });
}

void TProgressLine::Draw(const std::wstring& text) {
    std::string bytes = "\r" + Kvetra::Platform::WideToConsole(text);
    if (text.size() < Shown) {
        bytes.append(Shown - text.size(), ' ');
        bytes.append(Shown - text.size(), '\b');
    }
    Shown = text.size();
    Write(bytes);
}

void TProgressLine::Clear() {
    if (!Enabled) {
        return;
    }
    const std::lock_guard guard(Lock);
    if (Shown == 0) {
        return;
    }
    Write("\r" + std::string(Shown, ' ') + "\r");
    Shown = 0;
}

std::wstring TProgressLine::ReadingText(std::uint64_t entries, std::uint64_t bytes,
                                        const std::wstring& directory, int columns) {
    const std::int64_t shownBytes =
        static_cast<std::int64_t>(std::min<std::uint64_t>(bytes, INT64_MAX));
    // A tab is harmless but takes an unknown width; the line counts its characters to clear them.
    std::wstring shown = Kvetra::ShowableText(directory);
    std::replace(shown.begin(), shown.end(), L'\t', L' ');
    return Fitted(Format(Tr(L"Прочитано %s эл., %s: "), {Grouped(entries), ShortSize(shownBytes)}),
                  shown, columns);
}

std::wstring TProgressLine::SearchingText(std::uint64_t visited, std::chrono::milliseconds elapsed,
                                          std::int64_t best, int columns) {
    return Fitted(
        Format(Tr(L"Поиск: %s комбинаций за %s с, лучший остаток %s"),
               {Grouped(visited), std::to_wstring(elapsed.count() / 1000), ShortSize(best)}),
        L"", columns);
}

std::wstring TProgressLine::PlanningText(std::size_t media, std::size_t bound,
                                         const std::wstring& what,
                                         std::chrono::milliseconds elapsed, int columns) {
    return Fitted(Format(Tr(L"Распределение: носителей %s, нижняя граница %s, %s с, %s"),
                         {Grouped(media), bound == 0 ? std::wstring(L"?") : Grouped(bound),
                          std::to_wstring(elapsed.count() / 1000), what}),
                  L"", columns);
}

}  // namespace Vantorel
