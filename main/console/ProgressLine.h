// A live line on standard error that shows how far long work has got: what has been read, or how
// far the search has gone. Only on a terminal, only once the work has taken a while, refreshed at
// most ten times a second, and erased before anything else reaches the screen, so that standard
// output and the screen's finished lines are exactly what they would be without it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "Text/ConsoleOutput.h"

namespace Vantorel {

class TProgressLine final : public Kvetra::TScreenLine {
  public:
    using TClock = std::function<std::chrono::steady_clock::time_point()>;
    // Writes bytes to the terminal as they are.
    using TWriter = std::function<void(const std::string& bytes)>;

    // A line that shows nothing. The program's line is made by ForStandardError.
    TProgressLine() = default;
    // A line drawn through write, `columns` wide (at least 20), with time from clock.
    TProgressLine(int columns, TWriter write, TClock clock);
    ~TProgressLine() override;
    TProgressLine(const TProgressLine&) = delete;
    TProgressLine& operator=(const TProgressLine&) = delete;

    // The program's line: on standard error when that is a terminal and quiet is not set,
    // otherwise one that shows nothing.
    static std::unique_ptr<TProgressLine> ForStandardError(bool quiet);

    // Reading has started (now): the line shows after half a second of it.
    void StartReading();
    // How far reading has got. Safe to call from several threads at once, and cheap while no
    // refresh is due.
    void Reading(std::uint64_t entries, std::uint64_t bytes, const std::wstring& directory);

    // A search has started (now): the line shows after a second of it.
    void StartSearch();
    // How far the search has got: combinations visited, and the least left unused so far (the
    // volume itself while nothing was found).
    void Searching(std::uint64_t visited, std::int64_t best);

    // How far the planning of several media has got (after StartSearch): the media of the best
    // plan so far, the lower bound (0 while it is not known), and what is at work.
    void Planning(std::size_t media, std::size_t bound, const std::wstring& what);

    // Whether the line shows at all: standard error is a terminal, and not quiet.
    bool Shows() const { return Enabled; }

    // Erases the line if it shows. Called before anything is written to the screen.
    void Clear() override;

    // The texts of the line, cut to columns - 1 characters (so that the cursor never wraps).
    static std::wstring ReadingText(std::uint64_t entries, std::uint64_t bytes,
                                    const std::wstring& directory, int columns);
    static std::wstring SearchingText(std::uint64_t visited, std::chrono::milliseconds elapsed,
                                      std::int64_t best, int columns);
    static std::wstring PlanningText(std::size_t media, std::size_t bound, const std::wstring& what,
                                     std::chrono::milliseconds elapsed, int columns);

  private:
    // The work starts now; the line may show once delay has passed.
    void Start(std::chrono::steady_clock::duration delay);
    // Whether a refresh is due now, and if so claims it.
    bool RefreshDue(std::chrono::steady_clock::time_point now);
    void Draw(const std::wstring& text);  // with Lock held
    // When a refresh is due, draws text(the time since the work began).
    template <typename TMakeText>
    void DrawTimed(const TMakeText& text);

    bool Enabled = false;
    int Columns = 0;
    TWriter Write;
    TClock Now;
    std::mutex Lock;
    std::chrono::steady_clock::time_point Started{};
    std::atomic<std::int64_t> NextRefresh{0};  // steady clock ticks
    std::size_t Shown = 0;                     // characters on the line now
};

}  // namespace Vantorel
