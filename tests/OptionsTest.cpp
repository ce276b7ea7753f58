// The command line's options: every GNU form, where they stop, and the errors.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Errors/Exceptions.h"
#include "Support/TestSupport.h"
#include "Text/ConsoleText.h"
#include "app/Options.h"

namespace {

using Vantorel::ParseOptions;
using Vantorel::TListForm;
using Vantorel::TOptions;
using VantorelTest::Utf8;

// An outcome in a few words, so that a table can hold it: the flags set, the output file, the
// arguments left.
std::string Describe(const TOptions& options) {
    std::string text;
    text += options.Help ? "help " : "";
    text += options.Version ? "version " : "";
    text += options.Quiet ? "quiet " : "";
    text += options.ListForm == TListForm::Null ? "null " : "";
    text += options.ListForm == TListForm::GraftPoints ? "graft " : "";
    if (options.Output) {
        text += "output=" + Utf8(*options.Output) + " ";
    }
    text += "|";
    for (const std::wstring& argument : options.Arguments) {
        text += " " + Utf8(argument);
    }
    return text;
}

TEST(ParseOptions, AcceptsTheUsualForms) {
    const struct {
        std::vector<std::wstring> Arguments;
        const char* Outcome;
    } cases[] = {
        {{L"dir", L"700Mb"}, "| dir 700Mb"},
        {{}, "|"},
        {{L"-o", L"plan.txt", L"dir", L"700Mb"}, "output=plan.txt | dir 700Mb"},
        {{L"-oplan.txt", L"dir", L"1"}, "output=plan.txt | dir 1"},
        {{L"--output=plan.txt", L"dir", L"1"}, "output=plan.txt | dir 1"},
        {{L"--output", L"plan.txt", L"dir", L"1"}, "output=plan.txt | dir 1"},
        {{L"--out=a=b", L"dir", L"1"}, "output=a=b | dir 1"},  // a beginning of the name will do
        {{L"-q0o", L"plan", L"d", L"1"}, "quiet null output=plan | d 1"},  // grouped, value apart
        {{L"-q0oplan", L"d", L"1"}, "quiet null output=plan | d 1"},       // grouped, value joined
        {{L"-go", L"x", L"d", L"1"}, "graft output=x | d 1"},
        {{L"--graft", L"--output=x", L"d", L"1"}, "graft output=x | d 1"},
        {{L"-o", L"-q", L"d", L"1"}, "output=-q | d 1"},  // a value may start with '-'
        {{L"--quiet", L"--null", L"-o", L"x", L"d", L"1"}, "quiet null output=x | d 1"},
        // Options may stand anywhere before "--", as GNU tools take them; "--" ends them.
        {{L"dir", L"-q", L"1"}, "quiet | dir 1"},
        {{L"dir", L"700Mb", L"-qo", L"x"}, "quiet output=x | dir 700Mb"},
        {{L"--", L"-odd", L"700Mb"}, "| -odd 700Mb"},
        {{L"a", L"--", L"-q", L"1"}, "| a -q 1"},
        {{L"-q", L"--", L"--", L"1"}, "quiet | -- 1"},
        {{L"-", L"1"}, "| - 1"},  // a lone '-' is a name
        // A minus sign before a digit starts a number, never an option: no option is a digit.
        {{L"dir", L"-5Gb"}, "| dir -5Gb"},
        {{L"dir", L"-1", L"-q"}, "quiet | dir -1"},
        // "-0" is --null, except as the last argument, which is always the volume.
        {{L"dir", L"-0"}, "| dir -0"},
        {{L"-0", L"-o", L"x", L"dir", L"1"}, "null output=x | dir 1"},
        // Help and version need nothing else: reading stops there.
        {{L"-h", L"--bogus"}, "help |"},
        {{L"-qV", L"x"}, "version quiet |"},
        {{L"--vers"}, "version |"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Outcome);
        EXPECT_EQ(Describe(ParseOptions(c.Arguments)), c.Outcome);
    }
}

// As POSIXLY_CORRECT asks: the first operand ends the options, and everything after it is taken
// as it is.
TEST(ParseOptions, WithoutPermutingTheFirstOperandEndsTheOptions) {
    EXPECT_EQ(Describe(ParseOptions({L"-q", L"dir", L"-i", L"1"}, false)), "quiet | dir -i 1");
    EXPECT_EQ(Describe(ParseOptions({L"dir", L"1", L"-q"}, false)), "| dir 1 -q");
}

TEST(ParseOptions, RefusesWhatItCannotTakeWithAClearMessage) {
    const struct {
        std::vector<std::wstring> Arguments;
        const char* Message;
    } cases[] = {
        {{L"--bogus", L"d", L"1"}, "Неизвестный параметр '--bogus'. См. vantorel --help"},
        {{L"-y", L"d", L"1"}, "Неизвестный параметр '-y'. См. vantorel --help"},
        {{L"-qy", L"d", L"1"}, "Неизвестный параметр '-y'. См. vantorel --help"},
        {{L"-x", L"", L"d", L"1"}, "Имя файла для '--exclude-from' не может быть пустым"},
        {{L"--catalog=", L"d", L"1"}, "Имя файла для '--catalog' не может быть пустым"},
        {{L"--bo\ngus=1"}, "Неизвестный параметр '--bo?gus'. См. vantorel --help"},
        {{L"-o"}, "Параметру '-o' нужно значение"},
        {{L"-qo"}, "Параметру '-o' нужно значение"},
        {{L"--output"}, "Параметру '--output' нужно значение"},
        {{L"--quiet=yes", L"d", L"1"}, "Параметр '--quiet' не принимает значения"},
        {{L"--help=", L"d", L"1"}, "Параметр '--help' не принимает значения"},
        {{L"-0", L"d", L"1"}, "Параметр '--null' действует только вместе с '--output'"},
        {{L"-g", L"d", L"1"}, "Параметр '--graft-points' действует только вместе с '--output'"},
        {{L"-0g", L"-o", L"x", L"d", L"1"}, "Параметры '--null' и '--graft-points' несовместимы"},
        {{L"--output=", L"d", L"1"}, "Имя файла для '--output' не может быть пустым"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        try {
            ParseOptions(c.Arguments);
            ADD_FAILURE() << "accepted";
        } catch (const Kvetra::TAplThrowException& e) {
            EXPECT_EQ(Utf8(Kvetra::AnsiToWide(e.what())), c.Message);
            EXPECT_EQ(e.SourceFile(), "main/app/Options.cpp");
        }
    }
}

}  // namespace
