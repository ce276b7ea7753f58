#include "GraftPoint.h"

namespace Vantorel {
namespace {

void AppendEscaped(std::wstring& line, std::wstring_view text) {
    for (const wchar_t c : text) {
        if (c == L'\\' || c == L'=') {
            line += L'\\';
        }
        line += c;
    }
}

// Whether every component of a path on the disc (separated by '/') is the name of an entry.
bool IsPathOnDisc(std::wstring_view path) {
    for (;;) {
        const std::size_t slash = path.find(L'/');
        const std::wstring_view component = path.substr(0, slash);
        if (component.empty() || component == L"." || component == L"..") {
            return false;
        }
        if (slash == std::wstring_view::npos) {
            return true;
        }
        path.remove_prefix(slash + 1);
    }
}

}  // namespace

std::optional<std::wstring> GraftPointLine(std::wstring_view nameOnDisc,
                                           std::wstring_view pathOnDisk) {
    if (!IsPathOnDisc(nameOnDisc) || nameOnDisc.find(L'\n') != nameOnDisc.npos ||
        pathOnDisk.empty() || pathOnDisk.find(L'\n') != pathOnDisk.npos ||
        pathOnDisk.back() == L'\r') {
        return std::nullopt;
    }
    std::wstring line = L"/";
    line.reserve(1 + 2 * (nameOnDisc.size() + pathOnDisk.size()) + 1);
    AppendEscaped(line, nameOnDisc);
    line += L'=';
    AppendEscaped(line, pathOnDisk);
    return line;
}

}  // namespace Vantorel
