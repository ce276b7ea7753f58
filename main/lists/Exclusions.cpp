#include "Exclusions.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "Base/CheckedArithmetic.h"
#include "Catalog.h"
#include "Errors/Exceptions.h"
#include "Platform/InputFile.h"
#include "Platform/Paths.h"
#include "Platform/SystemError.h"
#include "Text/ConsoleText.h"
#include "language/Messages.h"

namespace Vantorel {
namespace {

std::vector<std::string_view> Split(std::string_view content, char separator) {
    std::vector<std::string_view> pieces;
    while (!content.empty()) {
        const std::size_t end = std::min(content.find(separator), content.size());
        if (end > 0) {
            pieces.push_back(content.substr(0, end));
        }
        content.remove_prefix(std::min(end + 1, content.size()));
    }
    return pieces;
}

// The path of a graft-point line ("/name=path", '\' escaping '\' and '='), or nothing when the
// line is none.
std::optional<std::string> GraftPath(std::string_view line) {
    if (line.empty() || line[0] != '/') {
        return std::nullopt;
    }
    for (std::size_t k = 1; k < line.size(); ++k) {
        if (line[k] == '\\') {
            ++k;
        } else if (line[k] == '=') {
            std::string path;
            for (std::size_t j = k + 1; j < line.size(); ++j) {
                if (line[j] == '\\' && j + 1 < line.size()) {
                    ++j;
                }
                path += line[j];
            }
            return path;
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::wstring> TExclusions::PathsIn(std::string_view content) {
    std::vector<std::wstring> paths;
    const auto add = [&paths](std::string_view bytes) {
        paths.push_back(Kvetra::Platform::ListBytesToPath(bytes));
    };
    if (content.find('\0') != std::string_view::npos) {
        for (const std::string_view path : Split(content, '\0')) {
            add(path);
        }
        return paths;
    }
    const std::vector<std::string_view> lines = Split(content, '\n');
    if (!lines.empty() && IsCatalogHeader(lines.front())) {
        for (const std::string_view line : lines) {
            if (const std::optional<std::string> path = CatalogPath(line)) {
                add(*path);
            }
        }
        return paths;
    }
    std::vector<std::string> grafted;
    for (const std::string_view line : lines) {
        std::optional<std::string> path = GraftPath(line);
        if (!path) {
            // A list of plain paths: one that is no graft point, and every line is a path.
            for (const std::string_view plain : lines) {
                add(plain);
            }
            return paths;
        }
        grafted.push_back(std::move(*path));
    }
    for (const std::string& path : grafted) {
        add(path);
    }
    return paths;
}

void TExclusions::Read(const std::wstring& path) {
    std::string content;
    if (const int error = Kvetra::Platform::ReadWholeFile(path, content); error != 0) {
        Kvetra::RaiseAplError(Format(
            Tr(L"Не удалось прочитать список '%s': %s"),
            {Kvetra::ShowableText(path),
             Kvetra::Platform::SystemErrorText(static_cast<Kvetra::Platform::DWORD>(error))}));
    }
    for (const std::wstring& named : PathsIn(content)) {
        Named.insert(Kvetra::Platform::ComparablePath(named));
    }
}

bool TExclusions::NamesBelow(const std::wstring& path) const {
    const std::wstring below = path + Kvetra::Platform::kPathSeparator;
    const auto next = Named.lower_bound(below);
    return next != Named.end() && next->compare(0, below.size(), below) == 0;
}

TExcluded TExclusions::Apply(std::vector<TItem>& items,
                             const std::vector<std::wstring>& directories,
                             const TSizeModel& model) const {
    std::vector<std::wstring> bases;
    for (const std::wstring& directory : directories) {
        bases.push_back(Kvetra::Platform::ComparablePath(directory) +
                        Kvetra::Platform::kPathSeparator);
    }
    const auto pathOf = [&bases](const TItem& item) {
        return Kvetra::Platform::ComparablePath(bases[item.Directory] +
                                                std::wstring(EntryName(item)));
    };
    DivideFolders(
        items, directories,
        [&](const TItem& folder) {
            const std::wstring path = pathOf(folder);
            return !Names(path) && NamesBelow(path);
        },
        model);
    TExcluded excluded;
    std::erase_if(items, [&](const TItem& item) {
        if (!Names(pathOf(item))) {
            return false;
        }
        ++excluded.Items;
        // Sizes are never negative, and their total stops at the largest count rather than wrap.
        excluded.Bytes = static_cast<std::int64_t>(std::min<std::uint64_t>(
            Kvetra::SaturatingAdd(static_cast<std::uint64_t>(excluded.Bytes),
                                  static_cast<std::uint64_t>(item.Size)),
            INT64_MAX));
        return true;
    });
    return excluded;
}

}  // namespace Vantorel
