// The process's standard input, output and error: whether each is an interactive terminal, and
// writing to output and error with every failure reported.
//
// The program's output goes through its own buffer (see Text/ConsoleOutput.h) to WriteStandard,
// not through the C library's, so that a failed write is seen where it happens and its reason is
// known: a full disk, a closed descriptor, a pipe whose reader has gone.
#pragma once

#include <string>
#include <string_view>

namespace Kvetra::Platform {

enum class TStandardStream { Input, Output, Error };

// Makes sure that the three standard streams cannot be mistaken for files the program opens
// later: on POSIX systems a stream the parent left closed is occupied by the null device, so that
// no directory or list file gets its number, and is remembered as closed (writing to it then
// fails as writing to a closed descriptor does). Call once, first thing.
void PrepareStandardStreams();

// True when the stream is an interactive terminal (on Windows, a console).
bool IsTerminal(TStandardStream stream);

// The width in columns of the terminal behind the stream; 0 when it is not a terminal or does
// not say.
int TerminalColumns(TStandardStream stream);

// Writes all of bytes to standard output or standard error (not Input), going on after short
// writes and interruptions. On Windows, text mode: each "\n" becomes "\r\n". Returns 0, or the
// system's error number of the write that failed.
int WriteStandard(TStandardStream stream, std::string_view bytes);

// The description of an error number that WriteStandard returned ("No space left on device"): on
// Windows the C runtime's own, whose writes these are.
std::wstring ErrorText(int error);

}  // namespace Kvetra::Platform
