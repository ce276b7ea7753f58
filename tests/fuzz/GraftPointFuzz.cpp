// Graft-point lines for any name and path: a line that is made reads back, escapes undone, as
// exactly that name and path, and holds no line end.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "FuzzInput.h"
#include "lists/GraftPoint.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::wstring> parts = VantorelFuzz::WideArguments(data, size);
    const std::wstring name = parts.front();
    const std::wstring path = parts.size() > 1 ? parts[1] : std::wstring();
    const std::optional<std::wstring> line = Vantorel::GraftPointLine(name, path);
    if (!line) {
        return 0;
    }
    if (line->find(L'\n') != std::wstring::npos || line->front() != L'/') {
        std::abort();
    }
    // Read it back as xorriso does: up to the first unescaped '=', escapes undone.
    std::wstring left;
    std::wstring right;
    bool inPath = false;
    for (std::size_t k = 1; k < line->size(); ++k) {
        wchar_t c = (*line)[k];
        if (c == L'\\' && k + 1 < line->size()) {
            c = (*line)[++k];
        } else if (c == L'=' && !inPath) {
            inPath = true;
            continue;
        }
        (inPath ? right : left) += c;
    }
    if (!inPath || left != name || right != path) {
        std::abort();
    }
    return 0;
}
