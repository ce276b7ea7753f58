#include "OutputTarget.h"

#include <sstream>

#include "Errors/Exceptions.h"
#include "Platform/Paths.h"
#include "Platform/SystemError.h"
#include "Text/ConsoleText.h"

namespace Vantorel {
namespace {

[[noreturn]] void RaiseInsideDirectory(const std::wstring& path, const std::wstring& directory) {
    std::wostringstream message;
    message << L"Список '" << Kvetra::ShowableText(path) << L"' лежит внутри каталога '"
            << Kvetra::ShowableText(directory)
            << L"', который читается: он стал бы одним из файлов или изменил бы их размер";
    Kvetra::RaiseAplError(message.str());
}

}  // namespace

void RaiseWriteError(const std::wstring& path, int error) {
    std::wostringstream message;
    message << L"Не удалось записать список '" << Kvetra::ShowableText(path) << L"': "
            << Kvetra::Platform::SystemErrorText(static_cast<Kvetra::Platform::DWORD>(error));
    Kvetra::RaiseAplError(message.str());
}

void CheckOutputTarget(const Kvetra::Platform::TOutputFile& file, const std::wstring& path,
                       const std::vector<std::wstring>& directories) {
    if (file.Kind() == Kvetra::Platform::TOutputFile::TKind::Replaced) {
        // A file that is replaced is a new file in its folder, or a changed one: inside a
        // directory being read it would be read with it.
        const std::wstring folder = file.FinalFolder();
        for (const std::wstring& directory : directories) {
            if (Kvetra::Platform::FolderIsWithin(folder, directory)) {
                RaiseInsideDirectory(path, directory);
            }
        }
    }
    if (const int error = file.Probe(); error != 0) {
        RaiseWriteError(path, error);
    }
}

}  // namespace Vantorel
