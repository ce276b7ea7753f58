// Writing the program's text to the console, and the conversions between wide strings and narrow
// text in the ANSI code page.
//
// The console stream is std::cout, recognised by the identity of the stream object (never by asking
// whether standard output is a terminal): text written to it is converted for the console, so a
// redirected standard output receives what a terminal would. Text written to any other stream
// arrives as ANSI bytes.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace Kvetra {

// Writes the zero-terminated ANSI text: converted for the console when s is the console stream,
// byte for byte otherwise. Returns s.
std::ostream& ConsoleWrite(std::ostream& s, const char* text);

// Writes every code unit of the wide string, zero units included: converted straight for the
// console when s is the console stream (so names show whole where the console can show them), as
// WideToAnsi bytes otherwise. Returns s.
std::ostream& ConsoleWrite(std::ostream& s, std::wstring_view text);

// The wide string as ANSI text: one byte per code unit, characters the code page lacks replaced by
// its default character.
std::string WideToAnsi(const std::wstring& wide);

// The ANSI text as a wide string: one code unit per byte.
std::wstring AnsiToWide(const std::string& ansi);

// True for a character that would act on a terminal, or on how a line reads, instead of showing:
// the C0 controls but the tab, DEL and the C1 controls (a newline, an escape that starts a screen
// command), and the bidirectional embeddings, overrides and isolates (U+202A..U+202E,
// U+2066..U+2069), which can make a line read in another order than it is written. A tab only
// moves to the next column stop, as it does in the records the program prints.
bool IsUnshowable(wchar_t c);

// The text with every unshowable character replaced by '?', one for one. Every name and argument
// that the program shows (item names, directories, arguments quoted by error records, paths in
// warnings) passes this, so a file name can neither break a line nor command the terminal.
std::wstring ShowableText(std::wstring_view text);

}  // namespace Kvetra
