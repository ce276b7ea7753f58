#include "Arguments.h"

#include <sstream>

#include "Errors/Exceptions.h"
#include "Platform/Paths.h"
#include "Text/ConsoleText.h"
#include "VolumeParser.h"

namespace Vantorel {

std::vector<std::wstring> CheckedDirectories(const std::vector<std::wstring>& operands) {
    if (operands.size() < 2) {
        Kvetra::RaiseAplError(L"Недопустимое количество аргументов. См. Использовние");
    }
    std::vector<std::wstring> directories;
    for (std::size_t i = 0; i + 1 < operands.size(); ++i) {
        directories.push_back(operands[i]);
        if (!Kvetra::Platform::PathIsDirectoryW(directories.back())) {
            std::wostringstream message;
            message << L"Каталог '" << Kvetra::ShowableText(directories.back()) << L"' не найден";
            Kvetra::RaiseAplError(message.str());
        }
    }
    return directories;
}

TVolume CheckedVolume(const std::wstring& argument) {
    TVolume volume;
    volume.Medium = FindMediumType(argument);
    volume.Bytes = volume.Medium != nullptr ? volume.Medium->Capacity : ParseVolume(argument);
    if (volume.Bytes <= 0) {
        Kvetra::RaiseAplError(L"Желаемый размер должен быть больше нуля");
    }
    return volume;
}

}  // namespace Vantorel
