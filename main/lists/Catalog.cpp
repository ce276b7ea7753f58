#include "Catalog.h"

#include <array>
#include <sstream>

#include "Errors/Exceptions.h"
#include "OutputTarget.h"
#include "Platform/Clock.h"
#include "Platform/InputFile.h"
#include "Platform/Paths.h"
#include "Platform/SystemError.h"
#include "Text/ConsoleText.h"

namespace Vantorel {
namespace {

constexpr std::string_view kHeader = "# vantorel catalog";
constexpr char kHeaderLine[] =
    "# vantorel catalog: date and time, medium, volume, size, path (tab-separated; in a path a "
    "tab, a line feed and a backslash are written \\t, \\n and \\\\)\n";
constexpr std::size_t kFields = 5;

// The path's bytes with what would end its field or line written as an escape.
std::string Escaped(std::string_view bytes) {
    std::string escaped;
    escaped.reserve(bytes.size());
    for (const char c : bytes) {
        switch (c) {
            case '\t':
                escaped += "\\t";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\\':
                escaped += "\\\\";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string Unescaped(std::string_view field) {
    std::string bytes;
    for (std::size_t k = 0; k < field.size(); ++k) {
        if (field[k] == '\\' && k + 1 < field.size()) {
            const char next = field[++k];
            bytes += next == 't' ? '\t' : next == 'n' ? '\n' : next;
        } else {
            bytes += field[k];
        }
    }
    return bytes;
}

std::string Narrow(const std::wstring& ascii) {
    return std::string(ascii.begin(), ascii.end());
}

}  // namespace

bool IsCatalogHeader(std::string_view line) {
    return line.substr(0, kHeader.size()) == kHeader;
}

std::optional<std::string> CatalogPath(std::string_view line) {
    if (line.empty() || line[0] == '#') {
        return std::nullopt;
    }
    // The path is the last field; the ones before it hold no tab.
    std::size_t at = 0;
    for (std::size_t field = 1; field < kFields; ++field) {
        at = line.find('\t', at);
        if (at == std::string_view::npos) {
            return std::nullopt;
        }
        ++at;
    }
    return Unescaped(line.substr(at));
}

TCatalog::TCatalog(const std::wstring& path, const std::vector<std::wstring>& directories)
    : Path(path), Directories(directories), File(path) {}

void TCatalog::Check() const {
    CheckOutputTarget(File, Path, Directories);
}

void TCatalog::Append(const std::vector<TSelection>& media, std::int64_t volume,
                      const std::vector<TItem>& items) const {
    std::string content;
    const bool inPlace = File.Kind() == Kvetra::Platform::TOutputFile::TKind::InPlace;
    if (!inPlace) {
        // An old catalog that cannot be read must not be replaced by the new lines alone.
        const int error = Kvetra::Platform::ReadWholeFile(File.FinalPath(), content);
        if (error != 0 && !Kvetra::Platform::IsNoSuchFile(error)) {
            RaiseWriteError(Path, error);
        }
    }
    if (content.empty()) {
        content = kHeaderLine;
    } else if (content.back() != '\n') {
        content += '\n';
    }
    std::array<wchar_t, 16> time{};
    const std::string stamp =
        Narrow(Kvetra::Platform::LocalDate()) + " " +
        (Kvetra::Platform::FormatLocalTimeOfDay(time.data(), time.size()) ? Narrow(time.data())
                                                                          : std::string());
    std::string added;
    for (std::size_t medium = 0; medium < media.size(); ++medium) {
        for (const std::size_t position : media[medium]) {
            const TItem& item = items[position];
            std::wstring path = Directories[item.Directory];
            if (path.empty() || path.back() != Kvetra::Platform::kPathSeparator) {
                path += Kvetra::Platform::kPathSeparator;
            }
            path += EntryName(item);
            added += stamp + '\t' + std::to_string(medium + 1) + '\t' + std::to_string(volume) +
                     '\t' + std::to_string(item.Size) + '\t' +
                     Escaped(Kvetra::Platform::PathToListBytes(path)) + '\n';
        }
    }
    // A pipe or device takes only what is new; a file is replaced with the old and the new.
    const std::string_view written = inPlace ? std::string_view(added) : std::string_view(content);
    if (const int error = File.Write(written, inPlace ? std::string_view() : added); error != 0) {
        RaiseWriteError(Path, error);
    }
}

}  // namespace Vantorel
