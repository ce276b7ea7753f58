#include "Usage.h"

#include <iostream>

#include "Text/ConsoleText.h"
#include "language/Messages.h"

namespace Vantorel {
namespace {

// The banner below its first line, which names the program and its version (no translation has
// to follow the version).
constexpr const wchar_t* kBannerBody =
    L"Copyright (C) 2026 The Vantorel developers\n"
    L"Программа помогает оптимально заполнить емкость CD, DVD дисков или других\n"
    L"носителей при записи данных на них. Она сканирует каталог и вычисляет\n"
    L"размер его файлов и вложенных каталогов, после этого находит такую\n"
    L"комбинацию файлов и каталогов, при которой они займут максимальный размер,\n"
    L"но не больше заданного.\n"
    L"\n"
    L"Использование:\n"
    L"      Vantorel \"<Каталог 1>\" \"[Каталог 2]\" \"[Каталог N]\"\n"
    L"                      \"<Желаемый объём>[Tb|Gb|Mb|Kb|b]\"\n"
    L"\n"
    L"Примечание:\n"
    L"      Поскольку в общем виде задача поиска оптимальной комбинации является\n"
    L"      экспоненциально сложной, программа выводит частные решения по мере\n"
    L"      их нахождения и МОЖЕТ РАБОТАТЬ ОЧЕНЬ ДОЛГО. Если вас уже устраивает\n"
    L"      текущее решение, скопируйте его и закройте программу,\n"
    L"      нажав CTRL+C или CTRL+BREAK.\n";

}  // namespace

const std::wstring g_UsageBanner = std::wstring(L"Vantorel v" VANTOREL_VERSION L"\n") + kBannerBody;

std::ostream& PrintUsage() {
    return Kvetra::ConsoleWrite(
        std::cout, L"Vantorel v" VANTOREL_VERSION L"\n" + std::wstring(Tr(kBannerBody)));
}

}  // namespace Vantorel
