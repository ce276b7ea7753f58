#include "Support/TestSupportPosix.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Platform/NativeNames.h"

namespace VantorelTest {

const char* const kTimeOfDayPattern = R"(\d\d:\d\d:\d\d)";
const char kSeparator = '/';

std::string Console(const std::string& utf8) {
    return utf8;  // the console speaks UTF-8
}

std::wstring Wide(const std::string& utf8) {
    return Kvetra::Platform::NativeToWide(utf8);
}

std::string Utf8(const std::wstring& wide) {
    return Kvetra::Platform::WideToNative(wide);
}

namespace {

struct TChildOutcome {
    std::string Output;  // what the child wrote to the descriptor it was given
    std::string Errors;  // what it wrote to its standard error, when that was collected
    int Status = 0;      // as waitpid reports it
};

// Watches a child's output as it arrives: returns true once the child should be interrupted.
using TInterruptWhen = std::function<bool(const std::string& outputSoFar)>;

struct TChildWatch {
    TInterruptWhen InterruptWhen;                 // send InterruptSignal once this holds
    std::chrono::milliseconds InterruptDelay{0};  // ... and this much time has passed since
    int InterruptSignal = SIGINT;
    std::chrono::seconds Patience{30};  // a child still running after this is killed
    bool CollectErrors = false;         // the child's standard error goes to a pipe too
    std::size_t ReadLimit = SIZE_MAX;   // stop reading (close the pipe) after this many bytes
};

// Forks; the child gets the writing end of a pipe and must end with _exit or exec. Collects what
// the child writes until it ends (and, when asked, its standard error), and its status.
TChildOutcome RunChild(const std::function<void(int outFd)>& inChild,
                       const TChildWatch& watch = {}) {
    int out[2];
    int err[2] = {-1, -1};
    if (::pipe(out) != 0 || (watch.CollectErrors && ::pipe(err) != 0)) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        ::close(out[0]);
        if (watch.CollectErrors) {
            ::close(err[0]);
            ::dup2(err[1], STDERR_FILENO);
            ::close(err[1]);
        }
        inChild(out[1]);
        ::_exit(127);
    }
    ::close(out[1]);
    if (watch.CollectErrors) {
        ::close(err[1]);
    }
    TChildOutcome outcome;
    const auto deadline = std::chrono::steady_clock::now() + watch.Patience;
    bool interrupted = false;
    bool killed = false;
    std::optional<std::chrono::steady_clock::time_point> interruptAt;
    int outFd = out[0];
    int errFd = err[0];
    char buffer[4096];
    while (outFd >= 0 || errFd >= 0) {
        if (!killed && std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            killed = true;
        }
        if (!interrupted && interruptAt && std::chrono::steady_clock::now() >= *interruptAt) {
            ::kill(child, watch.InterruptSignal);
            interrupted = true;
        }
        pollfd readable[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
        if (::poll(readable, 2, 100) <= 0) {
            continue;  // nothing yet, or interrupted
        }
        for (int k = 0; k < 2; ++k) {
            int& fd = k == 0 ? outFd : errFd;
            if (fd < 0 || readable[k].revents == 0) {
                continue;
            }
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            std::string& text = k == 0 ? outcome.Output : outcome.Errors;
            if (n > 0) {
                text.append(buffer, static_cast<std::size_t>(n));
            }
            if (n <= 0 || (k == 0 && text.size() >= watch.ReadLimit)) {
                ::close(fd);
                fd = -1;
            }
            if (k == 0 && n > 0 && watch.InterruptWhen && !interruptAt &&
                watch.InterruptWhen(outcome.Output)) {
                interruptAt = std::chrono::steady_clock::now() + watch.InterruptDelay;
            }
            if (!interrupted && interruptAt && std::chrono::steady_clock::now() >= *interruptAt) {
                ::kill(child, watch.InterruptSignal);
                interrupted = true;
            }
        }
    }
    while (::waitpid(child, &outcome.Status, 0) < 0 && errno == EINTR) {
    }
    return outcome;
}

void ExecVantorel(int outFd, const std::vector<std::string>& args, const TRunOptions& options) {
    switch (options.Output) {
        case TOutput::Pipe:
            ::dup2(outFd, STDOUT_FILENO);
            break;
        case TOutput::DevFull: {
            const int full = ::open("/dev/full", O_WRONLY);
            ::dup2(full, STDOUT_FILENO);
            ::close(full);
            break;
        }
        case TOutput::Closed:
            ::close(STDOUT_FILENO);
            break;
        case TOutput::File: {
            const int file =
                ::open(options.OutputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ::dup2(file, STDOUT_FILENO);
            ::close(file);
            if (options.FileSizeLimit > 0) {
                const rlimit limit{static_cast<rlim_t>(options.FileSizeLimit),
                                   static_cast<rlim_t>(options.FileSizeLimit)};
                ::setrlimit(RLIMIT_FSIZE, &limit);
                ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
            }
            break;
        }
    }
    ::close(outFd);
    // Ctrl+C acts as it does from a terminal, even where the test run itself ignores or blocks it
    // (a script that runs the tests in the background).
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGPIPE, options.IgnoreBrokenPipe ? SIG_IGN : SIG_DFL);
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sigaddset(&interrupt, SIGTERM);
    sigaddset(&interrupt, SIGPIPE);
    ::sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
    if (options.Input == TInput::Closed) {
        ::close(STDIN_FILENO);
    } else {
        const int devNull = ::open("/dev/null", O_RDONLY);
        ::dup2(devNull, STDIN_FILENO);
        ::close(devNull);
    }
    if (!options.WorkDir.empty() && ::chdir(options.WorkDir.c_str()) != 0) {
        ::_exit(125);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(VantorelBinary().c_str()));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    ::execv(VantorelBinary().c_str(), argv.data());
}

// The program that runs; a child of RunWithoutPrivileges changes it before it gives up root.
std::string g_Binary = VANTOREL_BINARY;

TRunResult ResultOf(const TChildOutcome& outcome) {
    TRunResult result;
    result.Output = outcome.Output;
    result.Errors = outcome.Errors;
    if (WIFEXITED(outcome.Status)) {
        result.ExitCode = WEXITSTATUS(outcome.Status);
    }
    if (WIFSIGNALED(outcome.Status)) {
        result.Signal = WTERMSIG(outcome.Status);
    }
    return result;
}

}  // namespace

TRunResult RunVantorel(const std::vector<std::string>& args, TInput input,
                       const std::string& workDir) {
    TRunOptions options;
    options.Input = input;
    options.WorkDir = workDir;
    return RunVantorelWith(args, options);
}

const std::string& VantorelBinary() {
    return g_Binary;
}

TRunResult RunVantorelWith(const std::vector<std::string>& args, const TRunOptions& options) {
    TChildWatch watch;
    watch.CollectErrors = true;
    watch.ReadLimit = options.ReadLimit;
    watch.Patience = options.Patience;
    watch.InterruptSignal = options.InterruptSignal;
    watch.InterruptDelay = options.InterruptDelay;
    if (!options.InterruptAfter.empty()) {
        watch.InterruptWhen = [&options](const std::string& output) {
            return output.find(options.InterruptAfter) != std::string::npos;
        };
    }
    TRunResult result =
        ResultOf(RunChild([&](int outFd) { ExecVantorel(outFd, args, options); }, watch));
    if (options.Output == TOutput::File) {
        result.Output = ReadWholeFile(options.OutputFile);
    }
    return result;
}

TRunResult RunVantorelInterrupted(const std::vector<std::string>& args, const std::string& needle,
                                  std::chrono::seconds patience) {
    TRunOptions options;
    options.InterruptAfter = needle;
    options.Patience = patience;
    return RunVantorelWith(args, options);
}

TTempDir::TTempDir(const std::string& base) {
    const std::filesystem::path parent =
        base.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(base);
    std::string pattern = (parent / "vantorel-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    Root = pattern;
}

namespace {

// Removes the directory at root with everything in it, whatever its depth and whatever
// permissions a test took away. Holds one descriptor at a time, whatever the depth: it goes down
// into one subdirectory after another, removing files on the way, and comes back up through ".."
// once a directory is empty.
void RemoveTree(const std::string& root) {
    ::chmod(root.c_str(), 0700);
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    std::vector<std::string> below;  // the names from root down to fd's directory
    for (;;) {
        // Files go at once; the first subdirectory is entered.
        std::string subdirectory;
        if (DIR* stream = ::fdopendir(::dup(fd))) {
            while (const dirent* entry = ::readdir(stream)) {
                const std::string name = entry->d_name;
                struct stat info {};
                if (name == "." || name == ".." ||
                    ::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
                    continue;
                }
                if (!S_ISDIR(info.st_mode)) {
                    ::unlinkat(fd, name.c_str(), 0);
                } else if (subdirectory.empty()) {
                    subdirectory = name;
                }
            }
            ::closedir(stream);
        }
        if (!subdirectory.empty()) {
            ::fchmodat(fd, subdirectory.c_str(), 0700, 0);
            const int next =
                ::openat(fd, subdirectory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ::close(fd);
            if (next < 0) {
                return;  // cannot get in: leave the rest rather than loop
            }
            fd = next;
            below.push_back(subdirectory);
            continue;
        }
        if (below.empty()) {
            ::close(fd);
            ::rmdir(root.c_str());
            return;
        }
        const int parent = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        if (parent < 0 || ::unlinkat(parent, below.back().c_str(), AT_REMOVEDIR) != 0) {
            if (parent >= 0) {
                ::close(parent);
            }
            return;
        }
        below.pop_back();
        fd = parent;
    }
}

}  // namespace

TTempDir::~TTempDir() {
    RemoveTree(Root);
}

std::string TTempDir::MakeDir(const std::string& relative) const {
    const std::filesystem::path path = std::filesystem::path(Root) / relative;
    std::filesystem::create_directories(path);
    return path.string();
}

std::string TTempDir::MakeFile(const std::string& relative, long long size) const {
    const std::filesystem::path path = std::filesystem::path(Root) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path).close();
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size));
    return path.string();
}

std::string TTempDir::MakeLink(const std::string& relative, const std::string& target) const {
    const std::filesystem::path path = std::filesystem::path(Root) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::create_symlink(target, path);
    return path.string();
}

std::string MakeDeepChain(const std::string& root, char letter, std::size_t length,
                          std::size_t minimumLength, long long fileSize) {
    const std::string name(length, letter);
    std::string relative;
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        throw std::runtime_error("cannot open " + root);
    }
    while (relative.size() <= minimumLength) {
        if (::mkdirat(fd, name.c_str(), 0755) != 0 && errno != EEXIST) {
            ::close(fd);
            throw std::runtime_error("mkdirat failed");
        }
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        if (next < 0) {
            throw std::runtime_error("openat failed");
        }
        fd = next;
        relative += relative.empty() ? name : "/" + name;
    }
    const int file = ::openat(fd, "bottom", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ::close(fd);
    if (file < 0 || ::ftruncate(file, fileSize) != 0) {
        throw std::runtime_error("cannot create the bottom file");
    }
    ::close(file);
    return relative;
}

std::optional<std::string> RunWithoutPrivileges(const std::function<std::string()>& work) {
    if (::geteuid() != 0) {
        return work();
    }
    constexpr int kCannotDrop = 2;
    // The build folder may lie where the ordinary user cannot go (root's own home): the program
    // is copied into a folder that user may enter, for the child's runs, and removed after them.
    const TTempDir copy;
    ::chmod(copy.Path().c_str(), 0755);
    const std::string binary = copy.Path() + "/vantorel";
    std::filesystem::copy_file(VANTOREL_BINARY, binary);
    ::chmod(binary.c_str(), 0755);
    const TChildOutcome outcome = RunChild([&](int outFd) {
        constexpr uid_t kNobody = 65534;
        g_Binary = binary;
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(kCannotDrop);
        }
        std::string result;
        try {
            result = work();
        } catch (...) {
            // Never let the child go on into the rest of the test run.
            ::_exit(1);
        }
        const bool written =
            ::write(outFd, result.data(), result.size()) == static_cast<ssize_t>(result.size());
        ::_exit(written ? 0 : 1);
    });
    if (!WIFEXITED(outcome.Status) || WEXITSTATUS(outcome.Status) == kCannotDrop) {
        return std::nullopt;
    }
    EXPECT_EQ(WEXITSTATUS(outcome.Status), 0) << "the unprivileged child failed to report";
    return outcome.Output;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool PathExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool HaveProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

bool CanMakeHugeFiles() {
    if (!std::filesystem::is_directory(kHugeFileBase)) {
        return false;
    }
    const TTempDir probe(kHugeFileBase);
    return ::truncate(probe.MakeFile("probe", 0).c_str(), INT64_MAX) == 0;
}

// tmpfs, where Linux mounts it.
const char* const kHugeFileBase = "/dev/shm";
const char* const kNoHugeFiles = "no file system here takes files of 2^63 - 1 bytes (tmpfs does)";
const char* const kCannotRefuse =
    "running as root and unable to give it up, so no directory can refuse to be read";

}  // namespace VantorelTest
