// The progress line of the built program: on standard error when that is a terminal and the work
// takes a while, never anywhere else, and never with --quiet. The program is stopped for a while
// at a known point (SIGSTOP, then SIGCONT), so that "a while" has passed without a slow fixture.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Support/TestSupportPosix.h"

namespace {

using namespace std::chrono_literals;
using VantorelTest::TTempDir;

enum class TErrorsTo { Terminal, Pipe };

struct TStoppedRun {
    std::string Output;  // standard output up to the end of the observation
    std::string Errors;  // standard error, as the terminal or the pipe received it
};

// Runs the program with standard output on a pipe and standard error on a fresh pseudo-terminal
// or a pipe. Once its output holds stopAt, stops it for 1.2 s and lets it go on; then watches
// standard error for up to `watch`, until it holds want, and ends the program.
TStoppedRun RunStopped(const std::vector<std::string>& args, TErrorsTo errorsTo,
                       const std::string& stopAt, const std::string& want,
                       std::chrono::milliseconds watch = 5s) {
    TStoppedRun run;
    int out[2];
    int err[2] = {-1, -1};
    int master = -1;
    std::string slaveName;
    if (::pipe(out) != 0) {
        ADD_FAILURE() << "no pipe";
        return run;
    }
    if (errorsTo == TErrorsTo::Terminal) {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
            ADD_FAILURE() << "no pseudo-terminal";
            return run;
        }
        slaveName = ::ptsname(master);
    } else if (::pipe(err) != 0) {
        ADD_FAILURE() << "no pipe";
        return run;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        const int errors =
            errorsTo == TErrorsTo::Terminal ? ::open(slaveName.c_str(), O_RDWR) : err[1];
        ::dup2(errors, STDERR_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        const int devNull = ::open("/dev/null", O_RDONLY);
        ::dup2(devNull, STDIN_FILENO);
        std::vector<char*> argv{const_cast<char*>(VANTOREL_BINARY)};
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(VANTOREL_BINARY, argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    const int errorsFd = errorsTo == TErrorsTo::Terminal ? master : err[0];
    if (err[1] >= 0) {
        ::close(err[1]);
    }
    const auto readSome = [](int fd, std::string& into, int timeoutMs) {
        pollfd request{fd, POLLIN, 0};
        if (::poll(&request, 1, timeoutMs) > 0 && (request.revents & POLLIN) != 0) {
            char buffer[4096];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                into.append(buffer, static_cast<std::size_t>(n));
            }
        }
    };
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (run.Output.find(stopAt) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        readSome(out[0], run.Output, 10);
    }
    ::kill(child, SIGSTOP);
    std::this_thread::sleep_for(1200ms);
    ::kill(child, SIGCONT);
    deadline = std::chrono::steady_clock::now() + watch;
    while (run.Errors.find(want) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        readSome(errorsFd, run.Errors, 20);
        readSome(out[0], run.Output, 0);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    for (const int fd : {out[0], errorsFd}) {
        ::close(fd);
    }
    return run;
}

// A thousand films for a dual-layer BD-R: the search runs for a good while (about a second here),
// far longer than the test takes to stop it once it has started.
class Progress : public testing::Test {
  protected:
    TTempDir Tree;
    std::string Films = Tree.MakeDir("Films");
    std::string Music = Tree.MakeDir("Music");

    void SetUp() override {
        std::mt19937_64 random(1);
        for (int i = 0; i < 1000; ++i) {
            Tree.MakeFile("Films/film" + std::to_string(i) + ".mkv",
                          (700LL << 20) + static_cast<long long>(random() % (3800LL << 20)));
        }
        for (int i = 0; i < 20; ++i) {
            Tree.MakeFile("Music/album" + std::to_string(i) + "/cd/track", 1000);
        }
    }
};

TEST_F(Progress, ShowsOnATerminalForLongReadingAndSearching) {
    // Stopped before reading begins (its time has begun): the line shows as soon as it goes on.
    const TStoppedRun reading = RunStopped({Music, Films, "50050629632"}, TErrorsTo::Terminal,
                                           "Желаемый объём:", "Прочитано ");
    EXPECT_NE(reading.Errors.find("\rПрочитано "), std::string::npos) << reading.Errors;
    const TStoppedRun search = RunStopped({Films, "50050629632"}, TErrorsTo::Terminal,
                                          "Начинаем поиск решений...", "лучший остаток");
    EXPECT_NE(search.Errors.find("\rПоиск: "), std::string::npos) << search.Errors;
    EXPECT_NE(search.Errors.find(" комбинаций за "), std::string::npos);
    // Standard output holds none of it.
    EXPECT_EQ(search.Output.find("Поиск: "), std::string::npos);
    EXPECT_EQ(reading.Output.find("Прочитано "), std::string::npos);
}

TEST_F(Progress, NeverShowsOnAPipeOrWithQuiet) {
    const TStoppedRun piped = RunStopped({Films, "50050629632"}, TErrorsTo::Pipe,
                                         "Начинаем поиск решений...", "Поиск: ", 1s);
    EXPECT_EQ(piped.Errors, "");
    const TStoppedRun quiet = RunStopped({"-q", Films, "50050629632"}, TErrorsTo::Terminal,
                                         "Начинаем поиск решений...", "Поиск: ", 1s);
    EXPECT_EQ(quiet.Errors, "");
}

}  // namespace
