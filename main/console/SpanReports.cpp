#include "SpanReports.h"

#include <iostream>
#include <stdexcept>

#include "Platform/Termination.h"
#include "SearchReports.h"
#include "SizeFormatter.h"
#include "Text/ConsoleOutput.h"
#include "Text/ConsoleText.h"
#include "language/Messages.h"
#include "search/Search.h"

namespace Vantorel {
namespace {

constexpr char kHyphenLine[] =
    "-------------------------------------------------------------------------------\n";

// Lines of the summary gathered before they are written.
constexpr std::size_t kLinesAtOnce = 1024;

// Sends what was gathered on the console stream to the screen in one piece, ending signals held
// off meanwhile, as the single-medium reports are.
void WriteWhole() {
    const Kvetra::Platform::TTerminationHold hold;
    Kvetra::FlushConsole();
}

void PrintMedium(std::size_t number, const TMedium& medium, std::int64_t volume,
                 const std::vector<TItem>& items) {
    Kvetra::ConsoleWrite(std::cout, Tr(L"\n----- Носитель "));
    std::cout << number;
    Kvetra::ConsoleWrite(std::cout, " -----");
    std::cout << '\n';
    Kvetra::ConsoleWrite(std::cout, Tr(L"Осталось не использованно: "));
    WriteSize(std::cout, volume - medium.Total);
    std::cout << '\n';
    for (const std::size_t position : medium.Items) {
        WriteItemName(items[position].Name);
        std::cout << '\n';
    }
    Kvetra::ConsoleWrite(std::cout, Tr(L"Всего: "));
    WriteSize(std::cout, medium.Total);
    std::cout << '\n';
    WriteWhole();
}

}  // namespace

void PrintSpanPlan(const TSpanPlan& plan, const std::vector<TItem>& items) {
    const std::size_t count = plan.Media.size();
    for (std::size_t k = 0; k < count; ++k) {
        PrintMedium(k + 1, plan.Media[k], plan.Volume, items);
    }

    Kvetra::ConsoleWrite(std::cout, "\n");
    Kvetra::ConsoleWrite(std::cout, kHyphenLine);
    Kvetra::ConsoleWrite(std::cout, Tr(L"Распределение по носителям:"));
    std::cout << '\n';
    for (std::size_t k = 0; k < count; ++k) {
        const TMedium& medium = plan.Media[k];
        Kvetra::ConsoleWrite(std::cout, Tr(L"Носитель "));
        std::cout << k + 1;
        Kvetra::ConsoleWrite(std::cout, Tr(L": файлов/каталогов: "));
        std::cout << medium.Items.size();
        Kvetra::ConsoleWrite(std::cout, Tr(L", всего: "));
        WriteSize(std::cout, medium.Total);
        Kvetra::ConsoleWrite(std::cout, Tr(L", осталось не использованно: "));
        WriteSize(std::cout, plan.Volume - medium.Total);
        std::cout << '\n';
        if ((k + 1) % kLinesAtOnce == 0) {
            WriteWhole();  // a plan of many media would otherwise hold its whole summary in memory
        }
    }
    if (plan.EmptyItems > 0 && count > 0) {
        Kvetra::ConsoleWrite(std::cout, Tr(L"Файлов/каталогов нулевого размера: "));
        std::cout << plan.EmptyItems;
        Kvetra::ConsoleWrite(std::cout, Tr(L", они добавлены к носителю 1."));
        std::cout << '\n';
    }
    if (!plan.Oversized.empty()) {
        Kvetra::ConsoleWrite(std::cout,
                             Tr(L"Файлов/каталогов, которые не поместятся ни на один носитель: "));
        std::cout << plan.Oversized.size();
        std::cout << '\n';
    }
    Kvetra::ConsoleWrite(std::cout, Tr(L"Использовано носителей: "));
    std::cout << count;
    std::cout << '\n';
    if (plan.Stopped) {
        Kvetra::ConsoleWrite(std::cout,
                             Tr(L"Поиск прерван: показано лучшее распределение из найденных."));
        std::cout << '\n';
    }
    if (count > 0) {
        Kvetra::ConsoleWrite(std::cout, Tr(L"Нижняя граница числа носителей: "));
        std::cout << plan.LowerBound;
        if (count <= plan.LowerBound) {
            Kvetra::ConsoleWrite(
                std::cout,
                Tr(L", так что меньшим числом носителей не обойтись ни при каком распределении."));
        } else {
            Kvetra::ConsoleWrite(std::cout, Tr(L", на "));
            std::cout << count - plan.LowerBound;
            Kvetra::ConsoleWrite(std::cout,
                                 Tr(L" меньше: возможно, это распределение не минимальное."));
        }
        std::cout << '\n';
    }
    Kvetra::ConsoleWrite(std::cout, kHyphenLine);
    WriteWhole();
}

std::wstring SpanMethodText(ESpanMethod method) {
    switch (method) {
        case ESpanMethod::FirstFit:
            return std::wstring(Tr(L"первый подходящий"));
        case ESpanMethod::BestFit:
            return std::wstring(Tr(L"наилучший подходящий"));
        case ESpanMethod::Exchange:
            return std::wstring(Tr(L"обмен между носителями"));
        case ESpanMethod::MinimumSlack:
            return std::wstring(Tr(L"наименьший остаток"));
        case ESpanMethod::Exact:
            return std::wstring(Tr(L"точный поиск"));
        case ESpanMethod::Bound:
            return std::wstring(Tr(L"нижняя граница"));
    }
    throw std::invalid_argument("unknown planning method");
}

TSpanPlan SpanOntoMedia(std::int64_t volume, std::vector<TItem>& items, TSpanObserver& observer,
                        const TSpanTuning& tuning,
                        const std::function<void(const TSpanPlan&)>& beforeShown) {
    SortLargestFirst(items);
    TSpanPlan plan;
    {
        const std::vector<std::int64_t> sizes = SizesOf(items);
        plan = PlanSpan(sizes, volume, observer, tuning);
    }
    if (beforeShown) {
        beforeShown(plan);
    }
    PrintSpanPlan(plan, items);
    return plan;
}

}  // namespace Vantorel
