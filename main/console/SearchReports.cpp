#include "SearchReports.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Base/CheckedArithmetic.h"
#include "Platform/CodePage.h"
#include "Platform/Termination.h"
#include "SizeFormatter.h"
#include "Text/ConsoleOutput.h"
#include "Text/ConsoleText.h"
#include "language/Messages.h"

namespace Vantorel {
namespace {

constexpr char kHyphenLine[] =
    "-------------------------------------------------------------------------------\n";

// Sends the report gathered on the console stream to the screen in one piece. Ending signals are
// held off meanwhile: one that arrives takes effect right after the report, never inside it.
void WriteWhole() {
    const Kvetra::Platform::TTerminationHold hold;
    Kvetra::FlushConsole();
}

// A name as it may be shown: nearly every name as it is, without a copy.
std::wstring_view ShowableName(std::wstring_view name, std::wstring& shown) {
    if (std::none_of(name.begin(), name.end(), Kvetra::IsUnshowable)) {
        return name;
    }
    shown = Kvetra::ShowableText(name);
    return shown;
}

}  // namespace

void WriteItemName(std::wstring_view name) {
    std::wstring shown;
    Kvetra::ConsoleWrite(std::cout, ShowableName(name, shown));
}

void ReportOversized(const std::vector<TItem>& items, std::int64_t volume) {
    bool any = false;
    for (const TItem& item : items) {
        if (item.Size <= volume) {
            continue;
        }
        std::int64_t excess = 0;
        if (!Kvetra::CheckedSub(item.Size, volume, &excess)) {
            throw std::overflow_error("the excess of an oversized item does not fit in 64 bits");
        }
        if (!any) {
            Kvetra::ConsoleWrite(std::cout, "\n");
            Kvetra::ConsoleWrite(std::cout, kHyphenLine);
            Kvetra::ConsoleWrite(
                std::cout,
                Tr(L"Обнаружены файлы/каталоги которые не поместятся в заданный объём:"));
            std::cout << '\n';
            any = true;
        }
        WriteItemName(item.Name);
        Kvetra::ConsoleWrite(std::cout, "\t");
        WriteSize(std::cout, excess);
        std::cout << '\n';
    }
    if (any) {
        Kvetra::ConsoleWrite(std::cout, kHyphenLine);
        WriteWhole();
    }
}

void PrintSolution(std::int64_t remainder, const TSelection& selection,
                   const std::vector<TItem>& items, TSelectionText* lines) {
    std::int64_t total = 0;
    for (const std::size_t position : selection) {
        if (!Kvetra::CheckedAdd(total, items[position].Size, &total)) {
            throw std::overflow_error("the total of a combination does not fit in 64 bits");
        }
    }

    Kvetra::ConsoleWrite(std::cout, Tr(L"\n----- Найдено частное решение -----"));
    std::cout << '\n';
    Kvetra::ConsoleWrite(std::cout, Tr(L"Осталось не использованно: "));
    WriteSize(std::cout, remainder);
    std::cout << '\n';
    if (lines != nullptr) {
        const std::string_view text =
            lines->Of(selection, [&items](std::size_t position, std::string& out) {
                std::wstring shown;
                out += Kvetra::Platform::WideToConsole(ShowableName(items[position].Name, shown));
                out += '\n';
            });
        std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    } else {
        for (const std::size_t position : selection) {
            WriteItemName(items[position].Name);
            std::cout << '\n';
        }
    }
    Kvetra::ConsoleWrite(std::cout, Tr(L"Всего: "));
    WriteSize(std::cout, total);
    std::cout << '\n';
    WriteWhole();
}

}  // namespace Vantorel
