#include "Errors/Exceptions.h"

#include "Text/ConsoleText.h"

namespace Kvetra {

TAplThrowException::TAplThrowException(const char* message, const char* sourceFile, int sourceLine)
    : Message(message), File(sourceFile), Line(sourceLine) {}

const char* TAplThrowException::what() const noexcept {
    return Message.c_str();
}

const char* TSilentException::what() const noexcept {
    return "Kvetra::TSilentException";
}

void RaiseAplError(std::wstring_view message, const char* sourceFile, int sourceLine) {
    const std::string ansi = WideToAnsi(std::wstring(message));
    throw TAplThrowException(ansi.c_str(), sourceFile, sourceLine);
}

}  // namespace Kvetra
