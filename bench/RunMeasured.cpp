// Runs a command and says how long it took and how much memory it held at its peak, for the
// directory-reading benchmark. Usage: run_measured COMMAND [ARGUMENT...]
//
// The command's standard input is /dev/null and its standard output is thrown away; its standard
// error is this program's. Prints one line: the wall-clock time in nanoseconds, the command's peak
// resident memory in KiB (as the system counts it for the child: getrusage's ru_maxrss) and its
// exit code (128 + the signal's number when a signal ended it). Exits with 0 when the command
// could be run at all.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: run_measured COMMAND [ARGUMENT...]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("run_measured: fork");
        return 1;
    }
    if (child == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0) {
            _exit(126);
        }
        execvp(argv[1], argv + 1);
        std::perror("run_measured: exec");
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) {
        std::perror("run_measured: wait4");
        return 1;
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf("%lld %ld %d\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()),
                usage.ru_maxrss, code);
    return 0;
}
