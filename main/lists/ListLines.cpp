#include "ListLines.h"

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>

#include "Errors/Exceptions.h"
#include "GraftPoint.h"
#include "Platform/Paths.h"
#include "Text/ConsoleOutput.h"
#include "Text/ConsoleText.h"
#include "language/Messages.h"

namespace Vantorel {
namespace {

[[noreturn]] void RaiseLineFeed(const std::wstring& path) {
    Kvetra::RaiseAplError(Format(Tr(L"Путь '%s' содержит перевод строки, и список по строкам его "
                                    L"не передаст: используйте -0 (--null)"),
                                 {Kvetra::ShowableText(path)}));
}

[[noreturn]] void RaiseUncarried(const std::wstring& path) {
    Kvetra::RaiseAplError(Format(Tr(L"Путь '%s' нельзя записать в список для xorriso -path-list"),
                                 {Kvetra::ShowableText(path)}));
}

}  // namespace

std::wstring TListLines::PathOf(const TItem& item) const {
    std::wstring path = Directories[item.Directory];
    if (path.empty() || path.back() != Kvetra::Platform::kPathSeparator) {
        path += Kvetra::Platform::kPathSeparator;
    }
    path += EntryName(item);
    return path;
}

void TListLines::CheckNames(std::int64_t room) const {
    if (ListForm == TListForm::Null) {
        return;  // a zero byte is in no name
    }
    for (const TItem& item : Items) {
        if (item.Size > room) {
            continue;
        }
        const std::wstring path = PathOf(item);
        if (ListForm == TListForm::Lines && path.find(L'\n') != std::wstring::npos) {
            RaiseLineFeed(path);
        }
        if (ListForm == TListForm::GraftPoints &&
            !GraftPointLine(
                DiscNames != nullptr ? DiscNames->NameOf(item) : std::wstring(EntryName(item)),
                path)) {
            RaiseUncarried(path);
        }
    }
}

void TListLines::Append(std::size_t position, std::string& content) const {
    const TItem& item = Items[position];
    const std::wstring path = PathOf(item);
    if (ListForm == TListForm::GraftPoints) {
        const std::optional<std::wstring> line = GraftPointLine(
            DiscNames != nullptr ? DiscNames->NameOf(item) : std::wstring(EntryName(item)), path);
        if (!line) {
            RaiseUncarried(path);
        }
        content += Kvetra::Platform::PathToListBytes(*line);
    } else {
        if (ListForm == TListForm::Lines && path.find(L'\n') != std::wstring::npos) {
            RaiseLineFeed(path);  // CheckNames refused it already; a list never carries it
        }
        content += Kvetra::Platform::PathToListBytes(path);
    }
    content += ListForm == TListForm::Null ? '\0' : '\n';
}

void TListLines::SayDuplicateNames(const std::vector<const TSelection*>& positions) const {
    if (ListForm == TListForm::GraftPoints) {
        return;
    }
    // The directories (their positions from 1) of each entry name in the list.
    std::map<std::wstring_view, std::vector<std::uint32_t>> directories;
    for (const TSelection* selection : positions) {
        for (const std::size_t position : *selection) {
            directories[EntryName(Items[position])].push_back(Items[position].Directory + 1);
        }
    }
    for (auto& [name, from] : directories) {
        if (from.size() < 2) {
            continue;
        }
        std::sort(from.begin(), from.end());
        std::wostringstream line;
        line << L"the list holds " << from.size() << L" items named '" << Kvetra::ShowableText(name)
             << L"' (from directories ";
        for (std::size_t k = 0; k < from.size(); ++k) {
            line << (k == 0 ? L"" : k + 1 == from.size() ? L" and " : L", ") << from[k];
        }
        line << L"): copied into one folder, they would overwrite each other";
        Kvetra::WriteErrorLine(line.str());
    }
}

}  // namespace Vantorel
