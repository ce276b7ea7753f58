#include "Arguments.h"

#include "Errors/Exceptions.h"
#include "Platform/Paths.h"
#include "Text/ConsoleText.h"
#include "VolumeParser.h"
#include "language/Messages.h"

namespace Vantorel {

std::vector<std::wstring> CheckedDirectories(const std::vector<std::wstring>& operands) {
    if (operands.size() < 2) {
        Kvetra::RaiseAplError(Tr(L"Недопустимое количество аргументов. См. Использовние"));
    }
    std::vector<std::wstring> directories;
    for (std::size_t i = 0; i + 1 < operands.size(); ++i) {
        directories.push_back(operands[i]);
        if (!Kvetra::Platform::PathIsDirectoryW(directories.back())) {
            Kvetra::RaiseAplError(
                Format(Tr(L"Каталог '%s' не найден"), {Kvetra::ShowableText(directories.back())}));
        }
    }
    return directories;
}

TVolume CheckedVolume(const std::wstring& argument) {
    TVolume volume;
    volume.Medium = FindMediumType(argument);
    volume.Bytes = volume.Medium != nullptr ? volume.Medium->Capacity : ParseVolume(argument);
    if (volume.Bytes <= 0) {
        Kvetra::RaiseAplError(Tr(L"Желаемый размер должен быть больше нуля"));
    }
    return volume;
}

}  // namespace Vantorel
