#include "Platform/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "Platform/NativeNames.h"

namespace Kvetra::Platform {

// The names as the system takes them, made once, so that Replace needs no memory of its own.
struct TAtomicFile::TNames {
    std::string Target;
    std::string Temporary;
};

TAtomicFile::TAtomicFile(const std::wstring& path) : Names(std::make_unique<TNames>()) {
    Names->Target = WideToNative(path);
    Names->Temporary = Names->Target + ".vantorel-" + std::to_string(::getpid()) + ".tmp";
}

TAtomicFile::~TAtomicFile() = default;

int TAtomicFile::Replace(std::string_view content) const noexcept {
    const int fd = ::open(Names->Temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return errno;
    }
    int error = 0;
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            error = written < 0 ? errno : EIO;
            break;
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    // A full disk may show only when the data is written out at close.
    if (::close(fd) != 0 && error == 0 && errno != EINTR) {
        error = errno;
    }
    if (error == 0 && ::rename(Names->Temporary.c_str(), Names->Target.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(Names->Temporary.c_str());
    }
    return error;
}

int TAtomicFile::Remove() const noexcept {
    return ::unlink(Names->Target.c_str()) == 0 || errno == ENOENT ? 0 : errno;
}

int TAtomicFile::Probe() const noexcept {
    const int fd = ::open(Names->Temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return errno;
    }
    ::close(fd);
    ::unlink(Names->Temporary.c_str());
    return 0;
}

}  // namespace Kvetra::Platform
