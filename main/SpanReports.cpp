#include "SpanReports.h"

#include <iostream>

#include "Platform/Termination.h"
#include "Search.h"
#include "SearchReports.h"
#include "SizeFormatter.h"
#include "Text/ConsoleOutput.h"
#include "Text/ConsoleText.h"

namespace Vantorel {
namespace {

constexpr char kHyphenLine[] =
    "-------------------------------------------------------------------------------\n";
constexpr char kNoFewer[] = "меньшим числом носителей не обойтись ни при каком распределении.";

}  // namespace

void PrintMediumAnnouncement(std::size_t medium, std::size_t unplaced, std::int64_t total) {
    Kvetra::ConsoleWrite(std::cout, "\n===== Носитель ");
    std::cout << medium;
    Kvetra::ConsoleWrite(std::cout, " =====");
    std::cout << '\n';
    Kvetra::ConsoleWrite(std::cout, "Осталось разместить файлов/каталогов: ");
    std::cout << unplaced;
    Kvetra::ConsoleWrite(std::cout, ", всего: ");
    WriteSize(std::cout, total);
    std::cout << '\n';
    Kvetra::FlushConsole();
}

void PrintImprovementStart(std::size_t media, std::size_t bound) {
    Kvetra::ConsoleWrite(std::cout, "\nНосителей: ");
    std::cout << media;
    Kvetra::ConsoleWrite(std::cout, ", нижняя граница: ");
    std::cout << bound;
    Kvetra::ConsoleWrite(std::cout, ". Ищем распределение на меньшем числе носителей...");
    std::cout << '\n';
    Kvetra::FlushConsole();
}

void PrintSpanSummary(const TSpanPlan& plan, const std::vector<TItem>& items) {
    const std::size_t count = plan.Media.size();
    if (plan.FirstChanged < count) {
        Kvetra::ConsoleWrite(std::cout, "\nНосители начиная с ");
        std::cout << plan.FirstChanged + 1;
        Kvetra::ConsoleWrite(std::cout, "-го распределены заново:");
        std::cout << '\n';
        for (std::size_t k = plan.FirstChanged; k < count; ++k) {
            const TMedium& medium = plan.Media[k];
            Kvetra::ConsoleWrite(std::cout, "\n----- Носитель ");
            std::cout << k + 1;
            Kvetra::ConsoleWrite(std::cout, " -----");
            std::cout << '\n';
            Kvetra::ConsoleWrite(std::cout, "Осталось не использованно: ");
            WriteSize(std::cout, plan.Volume - medium.Total);
            std::cout << '\n';
            for (const std::size_t position : medium.Items) {
                WriteItemName(items[position].Name);
                std::cout << '\n';
            }
            Kvetra::ConsoleWrite(std::cout, "Всего: ");
            WriteSize(std::cout, medium.Total);
            std::cout << '\n';
        }
    }

    Kvetra::ConsoleWrite(std::cout, "\n");
    Kvetra::ConsoleWrite(std::cout, kHyphenLine);
    Kvetra::ConsoleWrite(std::cout, "Распределение по носителям:");
    std::cout << '\n';
    for (std::size_t k = 0; k < count; ++k) {
        const TMedium& medium = plan.Media[k];
        Kvetra::ConsoleWrite(std::cout, "Носитель ");
        std::cout << k + 1;
        Kvetra::ConsoleWrite(std::cout, ": файлов/каталогов: ");
        std::cout << medium.Items.size();
        Kvetra::ConsoleWrite(std::cout, ", всего: ");
        WriteSize(std::cout, medium.Total);
        Kvetra::ConsoleWrite(std::cout, ", осталось не использованно: ");
        WriteSize(std::cout, plan.Volume - medium.Total);
        std::cout << '\n';
    }
    if (plan.EmptyItems > 0 && count > 0) {
        Kvetra::ConsoleWrite(std::cout, "Файлов/каталогов нулевого размера: ");
        std::cout << plan.EmptyItems;
        Kvetra::ConsoleWrite(std::cout, ", они добавлены к носителю 1.");
        std::cout << '\n';
    }
    if (!plan.Oversized.empty()) {
        Kvetra::ConsoleWrite(std::cout,
                             "Файлов/каталогов, которые не поместятся ни на один носитель: ");
        std::cout << plan.Oversized.size();
        std::cout << '\n';
    }
    if (count < plan.SequentialMedia) {
        Kvetra::ConsoleWrite(std::cout, "Носителей при заполнении по очереди: ");
        std::cout << plan.SequentialMedia;
        std::cout << '\n';
    }
    Kvetra::ConsoleWrite(std::cout, "Использовано носителей: ");
    std::cout << count;
    std::cout << '\n';
    if (plan.Stopped) {
        Kvetra::ConsoleWrite(std::cout, "Поиск прерван: размещены не все файлы/каталоги.");
        std::cout << '\n';
    } else if (count > 0) {
        Kvetra::ConsoleWrite(std::cout, "Нижняя граница числа носителей: ");
        std::cout << plan.LowerBound;
        if (count <= plan.LowerBound) {
            Kvetra::ConsoleWrite(std::cout, ", так что ");
            Kvetra::ConsoleWrite(std::cout, kNoFewer);
        } else {
            Kvetra::ConsoleWrite(std::cout, ", на ");
            std::cout << count - plan.LowerBound;
            Kvetra::ConsoleWrite(std::cout, " меньше.");
            std::cout << '\n';
            if (plan.Minimal) {
                Kvetra::ConsoleWrite(std::cout, "Но точный поиск показал: ");
                Kvetra::ConsoleWrite(std::cout, kNoFewer);
            } else if (plan.FewerNeedAnotherFirst) {
                Kvetra::ConsoleWrite(std::cout,
                                     "При том же носителе 1 меньшим числом носителей не обойтись");
                Kvetra::ConsoleWrite(std::cout, plan.FewerWithAnotherFirst
                                                    ? ", с другим содержимым носителя 1 можно."
                                                    : ".");
            } else if (plan.FewerWithAnotherFirst) {
                Kvetra::ConsoleWrite(std::cout,
                                     "План на меньшем числе носителей существует, но с тем же "
                                     "носителем 1 найти его не удалось.");
            } else {
                Kvetra::ConsoleWrite(std::cout,
                                     "Плана на меньшем числе носителей найти не удалось.");
            }
        }
        std::cout << '\n';
    }
    Kvetra::ConsoleWrite(std::cout, kHyphenLine);
    // The summary reaches the screen whole, as a report does.
    const Kvetra::Platform::TTerminationHold hold;
    Kvetra::FlushConsole();
}

void TConsoleSpanObserver::MediumStarted(std::size_t medium, std::size_t unplaced,
                                         std::int64_t total) {
    PrintMediumAnnouncement(medium, unplaced, total);
}

void TConsoleSpanObserver::Report(std::size_t, std::int64_t remainder,
                                  const TSelection& selection) {
    PrintSolution(remainder, selection, Items, &Lines);
}

void TConsoleSpanObserver::ImprovementStarted(std::size_t media, std::size_t bound) {
    PrintImprovementStart(media, bound);
}

TSpanPlan SpanOntoMedia(std::int64_t volume, std::vector<TItem>& items,
                        TConsoleSpanObserver& observer, const TSpanTuning& tuning) {
    SortLargestFirst(items);
    const TSpanPlan plan = PlanSpan(SizesOf(items), volume, observer, tuning);
    PrintSpanSummary(plan, items);
    return plan;
}

TSpanPlan SpanOntoMedia(std::int64_t volume, std::vector<TItem>& items) {
    TConsoleSpanObserver observer(items);
    return SpanOntoMedia(volume, items, observer);
}

}  // namespace Vantorel
