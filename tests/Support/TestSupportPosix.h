// Helpers for the tests that only POSIX systems have: the built program run as a child process,
// directory chains deeper than any path, work done without root's privileges, and huge sparse
// files.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Support/TestSupport.h"

namespace VantorelTest {

// What standard input the program gets.
enum class TInput { Closed, DevNull };

// Where the program's standard output goes: a pipe the test reads, the full device (every write
// fails with "no space"), nowhere (closed), or a file (TRunOptions::OutputFile) that the test
// reads once the program has ended.
enum class TOutput { Pipe, DevFull, Closed, File };

struct TRunOptions {
    TInput Input = TInput::DevNull;
    std::string WorkDir;  // empty: the current one
    TOutput Output = TOutput::Pipe;
    bool IgnoreBrokenPipe = false;  // the program starts with SIGPIPE ignored, as some parents do
    std::size_t ReadLimit = SIZE_MAX;  // the test stops reading standard output after this much
    std::string InterruptAfter;        // send InterruptSignal once the output holds this
    std::chrono::milliseconds InterruptDelay{0};  // ... and this much time has passed since
    int InterruptSignal = SIGINT;                 // as Ctrl+C does
    std::chrono::seconds Patience{30};  // kill the program when it is still running after this
    std::string OutputFile;             // with TOutput::File: the file standard output goes to
    // With TOutput::File: when not 0, no file of the program may grow beyond this many bytes (a
    // write past it fails with "File too large", as on a full quota), so that its output fails
    // at a chosen point.
    long long FileSizeLimit = 0;
};

struct TRunResult {
    std::string Output;  // standard output, whole (up to the read limit)
    std::string Errors;  // standard error, whole
    int ExitCode = -1;   // -1 when the program did not exit normally
    int Signal = 0;      // the signal that ended the program, 0 when it exited
};

// The program the tests run: the one just built, or, in a child of RunWithoutPrivileges, a copy
// that every user may run (the build folder may lie in a home nobody else can enter).
const std::string& VantorelBinary();

// Runs the built program with the given arguments (argument 0 is supplied) in directory workDir
// (empty: the current one) and collects its standard output and standard error.
TRunResult RunVantorel(const std::vector<std::string>& args, TInput input = TInput::DevNull,
                       const std::string& workDir = "");

// The same, with every detail of how it runs chosen.
TRunResult RunVantorelWith(const std::vector<std::string>& args, const TRunOptions& options);

// Runs the built program like RunVantorel and sends it SIGINT, as Ctrl+C does, as soon as its
// output holds needle. Kills it when it is still running after patience (the needle never came).
TRunResult RunVantorelInterrupted(const std::vector<std::string>& args, const std::string& needle,
                                  std::chrono::seconds patience);

// Creates below root a chain of nested directories, each named with `length` copies of letter,
// until the chain's path relative to root is longer than minimumLength; opens each level relative
// to the one above, so the chain may be longer than any path the system accepts at once. Creates in
// the deepest directory a sparse file "bottom" of fileSize bytes. Returns the chain's relative
// path.
std::string MakeDeepChain(const std::string& root, char letter, std::size_t length,
                          std::size_t minimumLength, long long fileSize);

// Runs work where file permissions are enforced, and returns what it returns. A process running as
// root does that in a child process that gives up root for an ordinary user first (the files work
// reads must be reachable for every user; the program itself is copied where that user may run it,
// see VantorelBinary); returns nothing when root cannot be given up.
std::optional<std::string> RunWithoutPrivileges(const std::function<std::string()>& work);

// A directory on a file system that takes sparse files of any 64-bit size, where there is one.
extern const char* const kHugeFileBase;
// Whether files of 2^63 - 1 bytes can be made below kHugeFileBase; kNoHugeFiles says why not.
bool CanMakeHugeFiles();
extern const char* const kNoHugeFiles;

// The whole content of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// Whether anything (a file, a directory, a link) is at path.
bool PathExists(const std::string& path);

// Whether a program of this name can be run from the PATH (an external tool that a test uses as the
// judge, such as xorriso).
bool HaveProgram(const std::string& name);

// Why a test that needs a directory to refuse reading is skipped when RunWithoutPrivileges
// returns nothing.
extern const char* const kCannotRefuse;

}  // namespace VantorelTest
