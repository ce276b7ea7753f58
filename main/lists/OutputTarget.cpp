#include "OutputTarget.h"

#include "Errors/Exceptions.h"
#include "Platform/Paths.h"
#include "Platform/SystemError.h"
#include "Text/ConsoleText.h"
#include "language/Messages.h"

namespace Vantorel {
namespace {

[[noreturn]] void RaiseInsideDirectory(const std::wstring& path, const std::wstring& directory) {
    Kvetra::RaiseAplError(Format(Tr(L"Список '%s' лежит внутри каталога '%s', который читается: он "
                                    L"стал бы одним из файлов или изменил бы их размер"),
                                 {Kvetra::ShowableText(path), Kvetra::ShowableText(directory)}));
}

}  // namespace

void RaiseWriteError(const std::wstring& path, int error) {
    Kvetra::RaiseAplError(
        Format(Tr(L"Не удалось записать список '%s': %s"),
               {Kvetra::ShowableText(path),
                Kvetra::Platform::SystemErrorText(static_cast<Kvetra::Platform::DWORD>(error))}));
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
