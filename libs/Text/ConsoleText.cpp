#include "Text/ConsoleText.h"

#include <algorithm>
#include <cstring>
#include <iostream>

#include "Platform/CodePage.h"

namespace Kvetra {
namespace {

bool IsConsoleStream(const std::ostream& s) {
    return &s == &std::cout;
}

std::ostream& WriteBytes(std::ostream& s, const std::string& bytes) {
    return s.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

std::ostream& ConsoleWrite(std::ostream& s, const char* text) {
    const std::size_t n = std::strlen(text);
    if (IsConsoleStream(s)) {
        return WriteBytes(s, Platform::AnsiToConsole({text, n}));
    }
    return s.write(text, static_cast<std::streamsize>(n));
}

std::ostream& ConsoleWrite(std::ostream& s, std::wstring_view text) {
    if (IsConsoleStream(s)) {
        return WriteBytes(s, Platform::WideToConsole(text));
    }
    return WriteBytes(s, WideToAnsi(std::wstring(text)));
}

std::string WideToAnsi(const std::wstring& wide) {
    std::string ansi(wide.size(), '\0');
    Platform::WideToAnsiChars(wide.data(), wide.size(), ansi.data());
    return ansi;
}

bool IsUnshowable(wchar_t c) {
    return (c < 0x20 && c != L'\t') || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

std::wstring ShowableText(std::wstring_view text) {
    std::wstring shown(text);
    std::replace_if(shown.begin(), shown.end(), IsUnshowable, L'?');
    return shown;
}

std::wstring AnsiToWide(const std::string& ansi) {
    std::wstring wide(ansi.size(), L'\0');
    Platform::AnsiToWideChars(ansi.data(), ansi.size(), wide.data());
    return wide;
}

}  // namespace Kvetra
