// Output files on POSIX systems: what a path names is asked once, with stat, which follows links
// (so /dev/stdout is seen as the pipe or terminal it leads to); a regular file's own path is found
// by following its links one by one with readlink, so that the rename replaces the file and keeps
// the links.
#include "Platform/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

#include "Platform/NativeNames.h"

namespace Kvetra::Platform {
namespace {

// As many links as the system follows in one path.
constexpr int kMostLinks = 40;
// The temporary file: the file's name (shortened if need be), this mark, random letters, the end.
constexpr char kTemporaryMark[] = ".vantorel-";
constexpr char kTemporaryEnd[] = ".tmp";
constexpr std::size_t kRandomLetters = 12;
constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// Names a file system takes at the least; a longer limit is asked of the folder.
constexpr long kShortestNameLimit = 14;
constexpr long kUsualNameLimit = 255;

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What the link at path points to, or nothing when path is no link.
bool ReadLink(const std::string& path, std::string& target) {
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0) {
            return false;
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            target.assign(buffer.data(), static_cast<std::size_t>(length));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The path that the chain of links starting at path ends in; it need not exist (a link to a file
// yet to be made). A loop ends after kMostLinks, and writing then fails as the system says.
std::string FollowLinks(std::string path) {
    std::string target;
    for (int k = 0; k < kMostLinks && ReadLink(path, target); ++k) {
        path = !target.empty() && target[0] == '/' ? target : FolderOf(path) + "/" + target;
    }
    return path;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the file is the one standard output or standard error writes to: written in place,
// after what the program has written there, never replaced under the program's own feet.
bool IsStandardStreamFile(const struct stat& file) {
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat stream {};
        if (::fstat(fd, &stream) == 0 && SameFile(stream, file)) {
            return true;
        }
    }
    return false;
}

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return written < 0 ? errno : EIO;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// Closes fd; a full disk may show only here.
int Close(int fd, int error) {
    if (::close(fd) != 0 && error == 0 && errno != EINTR) {
        return errno;
    }
    return error;
}

// Writes first, then second, into fd and closes it: 0 or the first error.
int WriteAndClose(int fd, std::string_view first, std::string_view second) {
    int error = WriteAll(fd, first);
    if (error == 0) {
        error = WriteAll(fd, second);
    }
    return Close(fd, error);
}

std::uint64_t RandomSeed() {
    std::uint64_t seed = 0;
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        if (::read(fd, &seed, sizeof seed) != static_cast<ssize_t>(sizeof seed)) {
            seed = 0;
        }
        ::close(fd);
    }
    if (seed == 0) {
        // No random device: the time and the process still make a name that changes.
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        seed = static_cast<std::uint64_t>(now.tv_nsec) ^
               (static_cast<std::uint64_t>(now.tv_sec) << 20) ^
               (static_cast<std::uint64_t>(::getpid()) << 40) ^ 0x9E3779B97F4A7C15u;
    }
    return seed;
}

}  // namespace

struct TOutputFile::TState {
    TKind Kind = TKind::Replaced;
    std::string Final;      // the file written, its links followed
    std::string Temporary;  // the temporary's path; its random letters change for each write
    std::size_t RandomAt = 0;
    std::uint64_t Random = 0;
    // What Stage left waiting: a temporary of that name, or content to write in place.
    bool Staged = false;
    std::string_view StagedFirst;
    std::string_view StagedSecond;

    // Puts fresh random letters into the temporary's name (xorshift64*: no call, no memory).
    void NewTemporaryName() noexcept {
        Random ^= Random >> 12;
        Random ^= Random << 25;
        Random ^= Random >> 27;
        std::uint64_t bits = Random * 0x2545F4914F6CDD1DULL;
        for (std::size_t k = 0; k < kRandomLetters; ++k) {
            Temporary[RandomAt + k] = kAlphabet[bits % (sizeof kAlphabet - 1)];
            bits /= sizeof kAlphabet - 1;
            if (bits == 0) {
                bits = Random;
            }
        }
    }

    // Creates a temporary file that did not exist, or returns -1 with errno set.
    int CreateTemporary() noexcept {
        int fd = -1;
        for (int attempt = 0; attempt < 16; ++attempt) {
            NewTemporaryName();
            fd = ::open(Temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0666);
            if (fd >= 0 || errno != EEXIST) {
                break;
            }
        }
        return fd;
    }

    // Writes first, then second, into a new temporary, which keeps the permissions of the file it
    // will replace (a private list stays private). 0, or the error once the temporary is removed.
    int WriteTemporary(std::string_view first, std::string_view second) noexcept {
        struct stat existing {};
        const bool replacing = ::stat(Final.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
        const int fd = CreateTemporary();
        if (fd < 0) {
            return errno;
        }
        if (replacing) {
            ::fchmod(fd, existing.st_mode & 0777);
        }
        const int error = WriteAndClose(fd, first, second);
        if (error != 0) {
            ::unlink(Temporary.c_str());
        }
        return error;
    }
};

TOutputFile::TOutputFile(const std::wstring& path) : State(std::make_unique<TState>()) {
    const std::string given = WideToNative(path);
    struct stat info {};
    if (::stat(given.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        State->Kind = TKind::Directory;
        State->Final = given;
    } else if (::stat(given.c_str(), &info) == 0 &&
               (!S_ISREG(info.st_mode) || IsStandardStreamFile(info))) {
        // Opened by the path as given: /dev/stdout and /proc/self/fd/N lead to what they stand
        // for only when the system follows them itself.
        State->Kind = TKind::InPlace;
        State->Final = given;
    } else {
        State->Kind = TKind::Replaced;
        State->Final = FollowLinks(given);
    }

    // The temporary's name stays within what the folder takes: the file's own name is shortened
    // (at a character's start) to leave room for the mark and the random letters.
    const std::string folder = FolderOf(State->Final);
    long nameLimit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (nameLimit < kShortestNameLimit) {
        nameLimit = kUsualNameLimit;
    }
    const std::size_t added = sizeof kTemporaryMark - 1 + kRandomLetters + sizeof kTemporaryEnd - 1;
    std::string stem = NameOf(State->Final);
    const std::size_t room = static_cast<std::size_t>(nameLimit) > added
                                 ? static_cast<std::size_t>(nameLimit) - added
                                 : 1;
    if (stem.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        stem.resize(cut);
    }
    State->Temporary = (folder == "/" ? "" : folder) + "/" + stem + kTemporaryMark;
    State->RandomAt = State->Temporary.size();
    State->Temporary.append(kRandomLetters, 'x');
    State->Temporary += kTemporaryEnd;
    State->Random = RandomSeed();
}

TOutputFile::~TOutputFile() {
    Discard();  // a temporary that was never published goes
}

TOutputFile::TKind TOutputFile::Kind() const {
    return State->Kind;
}

bool TOutputFile::Exists() const {
    struct stat info {};
    return ::stat(State->Final.c_str(), &info) == 0;
}

std::wstring TOutputFile::FinalPath() const {
    return NativeToWide(State->Final);
}

std::wstring TOutputFile::FinalFolder() const {
    return NativeToWide(FolderOf(State->Final));
}

int TOutputFile::Probe() const noexcept {
    switch (State->Kind) {
        case TKind::Directory:
            return EISDIR;
        case TKind::InPlace:
            return ::access(State->Final.c_str(), W_OK) == 0 ? 0 : errno;
        case TKind::Replaced:
            break;
    }
    const int fd = State->CreateTemporary();
    if (fd < 0) {
        return errno;
    }
    ::close(fd);
    ::unlink(State->Temporary.c_str());
    return 0;
}

int TOutputFile::Write(std::string_view first, std::string_view second,
                       bool mayWait) const noexcept {
    if (State->Kind == TKind::Directory) {
        return EISDIR;
    }
    if (State->Kind == TKind::InPlace) {
        // Without waiting, a pipe with no reader fails at once (ENXIO) instead of blocking; the
        // writes themselves then wait as usual.
        const int fd = ::open(State->Final.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC |
                                                        (mayWait ? 0 : O_NONBLOCK));
        if (fd < 0) {
            return errno;
        }
        if (!mayWait) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        }
        return WriteAndClose(fd, first, second);
    }
    const int error = State->WriteTemporary(first, second);
    if (error == 0 && ::rename(State->Temporary.c_str(), State->Final.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(State->Temporary.c_str());
        return renameError;
    }
    return error;
}

int TOutputFile::Stage(std::string_view first, std::string_view second) noexcept {
    Discard();
    if (State->Kind == TKind::Directory) {
        return EISDIR;
    }
    if (State->Kind == TKind::InPlace) {
        State->StagedFirst = first;
        State->StagedSecond = second;
        State->Staged = true;
        return 0;
    }
    if (const int error = State->WriteTemporary(first, second); error != 0) {
        return error;
    }
    State->Staged = true;
    return 0;
}

int TOutputFile::Publish() noexcept {
    if (!State->Staged) {
        return 0;
    }
    State->Staged = false;
    if (State->Kind == TKind::InPlace) {
        return Write(State->StagedFirst, State->StagedSecond, false);
    }
    if (::rename(State->Temporary.c_str(), State->Final.c_str()) != 0) {
        const int error = errno;
        ::unlink(State->Temporary.c_str());
        return error;
    }
    return 0;
}

void TOutputFile::Discard() noexcept {
    if (State->Staged && State->Kind == TKind::Replaced) {
        ::unlink(State->Temporary.c_str());
    }
    State->Staged = false;
}

int TOutputFile::Remove() const noexcept {
    if (State->Kind != TKind::Replaced) {
        return 0;
    }
    return ::unlink(State->Final.c_str()) == 0 || errno == ENOENT ? 0 : errno;
}

}  // namespace Kvetra::Platform
