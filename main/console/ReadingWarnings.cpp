#include "ReadingWarnings.h"

#include "Text/ConsoleOutput.h"
#include "Text/ConsoleText.h"

namespace Vantorel {

void TReadingWarnings::CannotRead(const std::wstring& path, const std::wstring& reason) {
    if (++Failures > kShownWarnings) {
        return;  // a tree full of locked folders must not bury the screen
    }
    Kvetra::WriteErrorLine(L"cannot read '" + Kvetra::ShowableText(path) + L"': " +
                           Kvetra::ShowableText(reason));
}

void TReadingWarnings::Progress(std::uint64_t entries, std::uint64_t bytes,
                                const std::wstring& directory) {
    Progress_.Reading(entries, bytes, directory);
}

void TReadingWarnings::Finish() {
    if (Failures > kShownWarnings) {
        Kvetra::WriteErrorLine(std::to_wstring(Failures - kShownWarnings) +
                               L" more could not be read");
    }
}

}  // namespace Vantorel
