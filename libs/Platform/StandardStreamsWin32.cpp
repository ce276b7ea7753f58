// The standard streams on Windows, written through the runtime's low-level I/O so that text mode
// turns "\n" into "\r\n" exactly as the runtime's streams do.
#include "Platform/StandardStreams.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Kvetra::Platform {
namespace {

DWORD HandleNumber(TStandardStream stream) {
    switch (stream) {
        case TStandardStream::Input:
            return STD_INPUT_HANDLE;
        case TStandardStream::Output:
            return STD_OUTPUT_HANDLE;
        case TStandardStream::Error:
            break;
    }
    return STD_ERROR_HANDLE;
}

int Descriptor(TStandardStream stream) {
    return stream == TStandardStream::Output ? 1 : 2;
}

}  // namespace

void PrepareStandardStreams() {
    // Windows hands out handles, not the lowest free number: nothing can take a stream's place.
}

bool IsTerminal(TStandardStream stream) {
    const HANDLE handle = ::GetStdHandle(HandleNumber(stream));
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           ::GetConsoleMode(handle, &mode) != 0;
}

int TerminalColumns(TStandardStream stream) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!IsTerminal(stream) ||
        ::GetConsoleScreenBufferInfo(::GetStdHandle(HandleNumber(stream)), &info) == 0) {
        return 0;
    }
    return info.srWindow.Right - info.srWindow.Left + 1;
}

int WriteStandard(TStandardStream stream, std::string_view bytes) {
    const int fd = Descriptor(stream);
    while (!bytes.empty()) {
        // At most 64 KiB a call: the runtime's text-mode translation works in pieces anyway.
        const unsigned piece = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 65536));
        const int written = ::_write(fd, bytes.data(), piece);
        if (written < 0) {
            return errno != 0 ? errno : EIO;
        }
        if (written == 0) {
            return EIO;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

std::wstring ErrorText(int error) {
    const char* text = std::strerror(error);
    std::wstring wide;
    for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
        wide += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    }
    return wide;
}

}  // namespace Kvetra::Platform
