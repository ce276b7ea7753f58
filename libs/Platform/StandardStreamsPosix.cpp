#include "Platform/StandardStreams.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "Platform/SystemError.h"

namespace Kvetra::Platform {
namespace {

// Streams that were closed when the program started, by descriptor.
bool g_ClosedAtStart[3] = {false, false, false};

int Descriptor(TStandardStream stream) {
    switch (stream) {
        case TStandardStream::Input:
            return STDIN_FILENO;
        case TStandardStream::Output:
            return STDOUT_FILENO;
        case TStandardStream::Error:
            break;
    }
    return STDERR_FILENO;
}

}  // namespace

void PrepareStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // open takes the lowest free number, which is this one, as the lower ones are open.
            const int occupant = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
            g_ClosedAtStart[fd] = occupant == fd;
            if (occupant >= 0 && occupant != fd) {
                ::close(occupant);
            }
        }
    }
}

bool IsTerminal(TStandardStream stream) {
    const int fd = Descriptor(stream);
    return !g_ClosedAtStart[fd] && ::isatty(fd) != 0;
}

int TerminalColumns(TStandardStream stream) {
    winsize size{};
    if (!IsTerminal(stream) || ::ioctl(Descriptor(stream), TIOCGWINSZ, &size) != 0) {
        return 0;
    }
    return size.ws_col;
}

int WriteStandard(TStandardStream stream, std::string_view bytes) {
    const int fd = Descriptor(stream);
    if (g_ClosedAtStart[fd]) {
        return EBADF;
    }
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (written == 0) {
            return EIO;  // a write that makes no progress would loop forever
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

std::wstring ErrorText(int error) {
    return SystemErrorText(static_cast<DWORD>(error));  // an errno value is the system's code here
}

}  // namespace Kvetra::Platform
