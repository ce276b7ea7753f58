#include "Options.h"

#include <algorithm>
#include <sstream>
#include <string_view>

#include "Errors/Exceptions.h"
#include "Text/ConsoleText.h"
#include "language/Messages.h"
#include "lists/ListPattern.h"

namespace Vantorel {
namespace {

enum class TOptionId {
    Help,
    Version,
    Output,
    Null,
    GraftPoints,
    Iso,
    NoIso,
    Quiet,
    Span,
    Brief,
    ExcludeFrom,
    Catalog,
    Json,
    Language,
};

struct TOptionSpec {
    TOptionId Id;
    wchar_t Short;
    std::wstring_view Long;
    bool TakesValue;
};

constexpr TOptionSpec kOptions[] = {
    {TOptionId::Help, L'h', L"help", false},                 // the banner and the options
    {TOptionId::Version, L'V', L"version", false},           // one line: name and version
    {TOptionId::Output, L'o', L"output", true},              // the list file
    {TOptionId::Null, L'0', L"null", false},                 // list paths end in a zero byte
    {TOptionId::GraftPoints, L'g', L"graft-points", false},  // list of graft points
    {TOptionId::Iso, L'i', L"iso", false},                   // sizes on a mastered disc
    {TOptionId::NoIso, L'\0', L"no-iso", false},            // apparent sizes, even for a named disc
    {TOptionId::Quiet, L'q', L"quiet", false},              // no progress line
    {TOptionId::Span, L's', L"span", false},                // several media
    {TOptionId::Brief, L'b', L"brief", false},              // only the final selection
    {TOptionId::ExcludeFrom, L'x', L"exclude-from", true},  // what earlier media hold
    {TOptionId::Catalog, L'\0', L"catalog", true},          // a catalog to add the media to
    {TOptionId::Json, L'\0', L"json", false},               // the result as JSON
    {TOptionId::Language, L'\0', L"lang", true},            // the language of the texts
};

[[noreturn]] void RaiseUnknown(std::wstring_view option) {
    Kvetra::RaiseAplError(Format(Tr(L"Неизвестный параметр '%s'. См. vantorel --help"),
                                 {Kvetra::ShowableText(option)}));
}

[[noreturn]] void RaiseMissingValue(std::wstring_view option) {
    Kvetra::RaiseAplError(
        Format(Tr(L"Параметру '%s' нужно значение"), {Kvetra::ShowableText(option)}));
}

[[noreturn]] void RaiseUnwantedValue(std::wstring_view option) {
    Kvetra::RaiseAplError(
        Format(Tr(L"Параметр '%s' не принимает значения"), {Kvetra::ShowableText(option)}));
}

[[noreturn]] void RaiseAmbiguous(std::wstring_view option) {
    Kvetra::RaiseAplError(
        Format(Tr(L"Неоднозначный параметр '%s'"), {Kvetra::ShowableText(option)}));
}

const TOptionSpec* FindShort(wchar_t letter) {
    for (const TOptionSpec& spec : kOptions) {
        if (spec.Short != L'\0' && spec.Short == letter) {
            return &spec;
        }
    }
    return nullptr;
}

// The option whose long name is name, or the only one it begins.
const TOptionSpec& FindLong(std::wstring_view name, std::wstring_view argument) {
    const TOptionSpec* found = nullptr;
    for (const TOptionSpec& spec : kOptions) {
        if (spec.Long == name) {
            return spec;
        }
        if (!name.empty() && spec.Long.starts_with(name)) {
            if (found != nullptr) {
                RaiseAmbiguous(argument);
            }
            found = &spec;
        }
    }
    if (found == nullptr) {
        RaiseUnknown(argument);
    }
    return *found;
}

// Whether an argument is an option (or a group of them): it starts with '-' and is more than that,
// but a minus sign before a digit from 1 to 9 starts a number (a volume such as "-5Gb", which is
// then refused as not greater than zero), since no option is such a digit. "-0" is --null except
// as the last argument, which holds the volume: "vantorel dir -0" is a volume of zero, refused as
// every other, not a --null that lacks its list.
bool IsOption(const std::wstring& argument, bool last) {
    if (argument.size() < 2 || argument[0] != L'-') {
        return false;
    }
    const wchar_t second = argument[1];
    return !(second >= L'1' && second <= L'9') && !(last && second == L'0');
}

// Records one option; returns true when reading must stop (help and version need nothing more).
bool Apply(const TOptionSpec& spec, const std::wstring& value, TOptions& options) {
    switch (spec.Id) {
        case TOptionId::Help:
            options.Help = true;
            return true;
        case TOptionId::Version:
            options.Version = true;
            return true;
        case TOptionId::Output:
            options.Output = value;
            break;
        case TOptionId::Null:
            options.ListForm = TListForm::Null;
            break;
        case TOptionId::GraftPoints:
            options.ListForm = TListForm::GraftPoints;
            break;
        case TOptionId::Iso:
            options.Iso = true;
            options.NoIso = false;
            break;
        case TOptionId::NoIso:
            options.NoIso = true;
            options.Iso = false;
            break;
        case TOptionId::Quiet:
            options.Quiet = true;
            break;
        case TOptionId::Span:
            options.Span = true;
            break;
        case TOptionId::Brief:
            options.Brief = true;
            break;
        case TOptionId::ExcludeFrom:
            options.ExcludeFrom.push_back(value);
            break;
        case TOptionId::Catalog:
            options.Catalog = value;
            break;
        case TOptionId::Json:
            options.Json = true;
            break;
        case TOptionId::Language:
            options.Language = value;
            break;
    }
    return false;
}

}  // namespace

TOptions ParseOptions(const std::vector<std::wstring>& arguments, bool permute) {
    TOptions options;
    bool nullSeen = false;
    bool graftSeen = false;
    const auto apply = [&](const TOptionSpec& spec, const std::wstring& value) {
        nullSeen = nullSeen || spec.Id == TOptionId::Null;
        graftSeen = graftSeen || spec.Id == TOptionId::GraftPoints;
        return Apply(spec, value, options);
    };
    bool ended = false;  // after "--", or the first operand when options are not permuted
    for (std::size_t next = 0; next < arguments.size();) {
        const std::wstring& argument = arguments[next++];
        if (ended) {
            options.Arguments.push_back(argument);
            continue;
        }
        if (argument == L"--") {
            ended = true;
            continue;
        }
        if (!IsOption(argument, next == arguments.size())) {
            options.Arguments.push_back(argument);
            ended = !permute;
            continue;
        }
        if (argument[1] == L'-') {
            const std::wstring_view body = std::wstring_view(argument).substr(2);
            const std::size_t equals = body.find(L'=');
            const std::wstring_view name = body.substr(0, equals);
            const TOptionSpec& spec = FindLong(name, argument.substr(0, 2 + name.size()));
            const std::wstring shownName = L"--" + std::wstring(spec.Long);
            std::wstring value;
            if (equals != std::wstring_view::npos) {
                if (!spec.TakesValue) {
                    RaiseUnwantedValue(shownName);
                }
                value = body.substr(equals + 1);
            } else if (spec.TakesValue) {
                if (next == arguments.size()) {
                    RaiseMissingValue(shownName);
                }
                value = arguments[next++];
            }
            if (apply(spec, value)) {
                return options;
            }
            continue;
        }
        // A group of short options: each letter an option, until one that takes a value, which
        // takes the rest of the group or else the next argument.
        for (std::size_t k = 1; k < argument.size(); ++k) {
            const TOptionSpec* spec = FindShort(argument[k]);
            if (spec == nullptr) {
                RaiseUnknown(std::wstring(L"-") + argument[k]);
            }
            std::wstring value;
            if (spec->TakesValue) {
                if (k + 1 < argument.size()) {
                    value = argument.substr(k + 1);
                } else if (next < arguments.size()) {
                    value = arguments[next++];
                } else {
                    RaiseMissingValue(std::wstring(L"-") + spec->Short);
                }
                k = argument.size();
            }
            if (apply(*spec, value)) {
                return options;
            }
        }
    }

    // What the list options shape is the list that -o writes: alone they would do nothing.
    if (!options.Output && (nullSeen || graftSeen)) {
        Kvetra::RaiseAplError(Format(Tr(L"Параметр '%s' действует только вместе с '--output'"),
                                     {nullSeen ? L"--null" : L"--graft-points"}));
    }
    if (nullSeen && graftSeen) {
        // A graft-point list is read line by line; a zero byte cannot end its lines.
        Kvetra::RaiseAplError(Tr(L"Параметры '--null' и '--graft-points' несовместимы"));
    }
    const auto raiseEmpty = [](std::wstring_view option) {
        Kvetra::RaiseAplError(Format(Tr(L"Имя файла для '%s' не может быть пустым"), {option}));
    };
    if (options.Output && options.Output->empty()) {
        raiseEmpty(L"--output");
    }
    if (options.Catalog && options.Catalog->empty()) {
        raiseEmpty(L"--catalog");
    }
    if (std::any_of(options.ExcludeFrom.begin(), options.ExcludeFrom.end(),
                    [](const std::wstring& path) { return path.empty(); })) {
        raiseEmpty(L"--exclude-from");
    }
    if (TLanguage language{}; options.Language && !LanguageOfName(*options.Language, language)) {
        Kvetra::RaiseAplError(Format(Tr(L"Язык '%s' не поддерживается: есть ru и en"),
                                     {Kvetra::ShowableText(*options.Language)}));
    }
    if (options.Span && options.Output && !IsListPattern(*options.Output)) {
        // Each medium has a list of its own: one name for all would keep only the last.
        Kvetra::RaiseAplError(Format(
            Tr(L"С '--span' имя файла для '--output' должно содержать %%d (номер носителя): '%s'"),
            {Kvetra::ShowableText(*options.Output)}));
    }
    return options;
}

std::optional<std::wstring> LanguageOption(const std::vector<std::wstring>& arguments) {
    std::optional<std::wstring> language;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::wstring_view argument = arguments[k];
        if (argument == L"--") {
            break;
        }
        if (!argument.starts_with(L"--")) {
            continue;
        }
        const std::wstring_view body = argument.substr(2);
        const std::size_t equals = body.find(L'=');
        const std::wstring_view name = body.substr(0, equals);
        // No other long option begins as "lang" does, so any beginning of it names it.
        if (name.empty() || !std::wstring_view(L"lang").starts_with(name)) {
            continue;
        }
        if (equals != std::wstring_view::npos) {
            language = std::wstring(body.substr(equals + 1));
        } else if (k + 1 < arguments.size()) {
            language = arguments[++k];
        }
    }
    return language;
}

bool JsonOption(const std::vector<std::wstring>& arguments) {
    for (const std::wstring& argument : arguments) {
        if (argument == L"--") {
            break;
        }
        // No other long option begins as "json" does.
        if (argument.size() > 2 && argument.starts_with(L"--") &&
            std::wstring_view(L"json").starts_with(std::wstring_view(argument).substr(2))) {
            return true;
        }
    }
    return false;
}

const wchar_t* const g_OptionsHelp =
    L"Параметры (в любом месте до --):\n"
    L"  -o, --output=ФАЙЛ   записывать выбранные элементы в ФАЙЛ, по пути в строке\n"
    L"  -0, --null          завершать пути в ФАЙЛЕ нулевым байтом (xargs -0)\n"
    L"  -g, --graft-points  писать ФАЙЛ для xorriso -graft-points -path-list\n"
    L"  -i, --iso           считать размеры как в образе ISO 9660 (xorriso -r -J);\n"
    L"                      так и без параметра, если носитель назван по имени\n"
    L"      --no-iso        считать собственные размеры файлов\n"
    L"  -s, --span          на наименьшее число носителей; в имени ФАЙЛА %d\n"
    L"  -b, --brief         показать только итоговое решение, без частных\n"
    L"  -x, --exclude-from=СПИСОК  не брать то, что уже записано по СПИСКУ\n"
    L"                      (список прежнего запуска или опись; можно несколько)\n"
    L"      --catalog=ФАЙЛ  дописать в ФАЙЛ опись того, что попало на носители\n"
    L"      --json          итог одним документом JSON на стандартный вывод\n"
    L"      --lang=ЯЗЫК     язык текстов: ru или en (или переменная VANTOREL_LANG)\n"
    L"  -q, --quiet         не показывать ход чтения и поиска\n"
    L"  -h, --help          показать эту справку и выйти\n"
    L"  -V, --version       показать версию и выйти\n"
    L"  --                  дальше только каталоги и объём\n"
    L"\n"
    L"Объём - число с единицей (b, kb, mb, gb, tb) или носитель: cd74, cd80, dvd+r,\n"
    L"dvd-r, dvd-r-dl, dvd+r-dl, bd25, bd50, bd100, bd128 (размеры как в образе).\n"
    L"\n"
    L"Несколько носителей (--span): все элементы на как можно меньшем числе\n"
    L"носителей; итог показывает нижнюю границу их числа. Носители идут от самого\n"
    L"полного, и носитель 1 уже не то, что даёт поиск без параметра.\n"
    L"Например, фильмы на диски BD-R, списки для xorriso:\n"
    L"      vantorel --span -g -o bd%d.list ~/Films bd25\n"
    L"\n"
    L"Коды завершения: 0 - успех, 1 - ошибка, 2 - не всё удалось прочитать.\n";

}  // namespace Vantorel
