// The program's standard output and standard error: output failures that are seen, whole reports,
// and one-line messages on standard error.
//
// While a TConsoleOutput lives, the console stream (std::cout) writes through a buffer of the
// program's own that sends what has gathered to standard output in one write when the stream is
// flushed. So a report of thousands of lines costs one system call, and what reaches the screen
// is always what was flushed, never part of it. A write that fails is remembered with its reason;
// FlushConsole then raises TOutputError, and the run stops instead of searching on with nowhere to
// write.
#pragma once

#include <exception>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

namespace Kvetra {

// Standard output could not be written: the disk is full, the descriptor closed, the reader of a
// pipe gone. Not a failure to log on standard output, which is what failed.
class TOutputError : public std::exception {
  public:
    explicit TOutputError(int error) : Error(error) {}
    const char* what() const noexcept override { return "standard output cannot be written"; }
    // The system's error number of the failed write.
    int ErrorNumber() const noexcept { return Error; }

  private:
    int Error;
};

// Installs the program's buffer on the console stream for its lifetime, and puts the previous one
// back (after a last flush) when it goes. One at a time.
class TConsoleOutput {
  public:
    TConsoleOutput();
    ~TConsoleOutput();
    TConsoleOutput(const TConsoleOutput&) = delete;
    TConsoleOutput& operator=(const TConsoleOutput&) = delete;

    // The error number of the first write that failed; 0 while every write has succeeded.
    int Failure() const;

  private:
    class TBuffer;
    std::unique_ptr<TBuffer> Buffer;
    std::streambuf* Previous;
};

// Where what the console stream gathers goes: standard output (as it always does unless told
// otherwise), standard error, or nowhere. A program that writes data of its own on standard output
// (JSON) sends what is for people elsewhere, or drops it.
enum class TConsoleTarget { Output, Error, Nowhere };
void SetConsoleTarget(TConsoleTarget target);

// Sends what the console stream has gathered to standard output. Raises TOutputError when that
// write, or an earlier one, failed. Without a TConsoleOutput (the tests' captured streams) it only
// flushes.
void FlushConsole();

// Ends a line on the console stream and flushes it, as FlushConsole does.
void EndConsoleLine();

// Writes one line to standard error: "vantorel: ", the text (converted for the console), a line
// end. Failures are ignored: there is nowhere left to report them.
void WriteErrorLine(const std::wstring& text);

// Something that owns a line of its own on standard error (a live progress line) and must clear it
// before anything else is written to the screen. FlushConsole and WriteErrorLine call Clear first.
class TScreenLine {
  public:
    virtual ~TScreenLine() = default;
    virtual void Clear() = 0;
};
// Registers the one screen line, or none with nullptr.
void SetScreenLine(TScreenLine* line);

}  // namespace Kvetra
