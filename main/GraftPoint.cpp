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

}  // namespace

std::optional<std::wstring> GraftPointLine(std::wstring_view nameOnDisc,
                                           std::wstring_view pathOnDisk) {
    if (nameOnDisc.empty() || nameOnDisc == L"." || nameOnDisc == L".." ||
        nameOnDisc.find_first_of(L"/\n") != nameOnDisc.npos || pathOnDisk.empty() ||
        pathOnDisk.find(L'\n') != pathOnDisk.npos || pathOnDisk.back() == L'\r') {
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
