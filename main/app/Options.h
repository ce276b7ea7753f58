// The command line: options first, in the usual GNU forms, then the directories and the volume.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lists/ListForm.h"

namespace Vantorel {

struct TOptions {
    bool Help = false;                      // -h, --help
    bool Version = false;                   // -V, --version
    std::optional<std::wstring> Output;     // -o, --output: the file that receives the chosen items
    TListForm ListForm = TListForm::Lines;  // -0, --null; -g, --graft-points
    bool Iso = false;                       // -i, --iso: sizes as an ISO 9660 image holds them
    bool NoIso = false;                     // --no-iso: not even for a medium given by name
    bool Quiet = false;                     // -q, --quiet: no progress line
    bool Span = false;                      // -s, --span: several media, one after another
    bool Brief = false;                     // -b, --brief: only the final selection is shown
    std::vector<std::wstring> ExcludeFrom;  // -x, --exclude-from: lists of what is written already
    std::optional<std::wstring> Catalog;    // --catalog: the catalog the media are added to
    bool Json = false;                      // --json: the result as one JSON document
    std::optional<std::wstring> Language;   // --lang: the language of the texts
    // The operands, in order: the directories, then the volume.
    std::vector<std::wstring> Arguments;
};

// Reads the options and the operands (the directories, then the volume), as GNU tools do:
// - options may stand anywhere among the operands (with permute false, as POSIXLY_CORRECT asks,
//   the first operand ends them);
// - short ones singly or grouped (-q, -qi), a value joined or apart (-oFILE, -o FILE, -qo FILE);
// - long ones with a value joined or apart (--output=FILE, --output FILE), or any unambiguous
//   beginning of their name (--out);
// - "--" ends the options, so that a directory whose name starts with '-' can be named; a lone "-"
//   is no option, and neither is a minus sign before a digit from 1 to 9 ("-5Gb" is a volume: no
//   option is such a digit; "-0" is --null).
// Reading stops at -h or -V, which need nothing else. Raises TAplThrowException for an unknown
// option, an option without its value, a value given to an option that takes none, and options
// that make no sense together.
TOptions ParseOptions(const std::vector<std::wstring>& arguments, bool permute = true);

// The value of --lang (or of any unambiguous beginning of it) among arguments before "--", the
// last one given; nothing when there is none. Read before anything else, so that even the record of
// a wrong option is in the language asked for.
std::optional<std::wstring> LanguageOption(const std::vector<std::wstring>& arguments);

// Whether --json (or any unambiguous beginning of it) stands among arguments before "--": read when
// the options as a whole could not be, so that even that error is reported as JSON.
bool JsonOption(const std::vector<std::wstring>& arguments);

// The options, one per line, as --help shows them after the banner (in Russian; Tr gives the
// language of the messages).
extern const wchar_t* const g_OptionsHelp;

}  // namespace Vantorel
