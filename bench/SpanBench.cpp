// Planning whole collections onto as few media as possible (PlanSpan), against the peers a user
// might reach for: first-fit and best-fit decreasing on the same items, fpart and dirsplit on the
// same collection as a tree of sparse files; and the whole program's time and peak memory on the
// largest collections.
//
// Families: those of the literature (Falkenauer's uniform and triplet instances, items between a
// quarter and half of the medium, many small items) beside collections as people archive them
// (films onto BD-R, albums, photo folders and CD rips onto DVD and CD, mixed libraries), and the
// sizes of 5,000, 100,000 and 1,000,000 items for the time and memory targets.
//
// For each family and seed the plan is made once in this process with an observer that does
// nothing (its time is the planning's own), and its media, bound and the first-fit and best-fit
// counts are taken from it. With --peers WORK-DIR, each family's first seed is also written as a
// tree of sparse files below WORK-DIR (each item a file of its exact size at the top level, no disk
// space used) and packed by `fpart -s VOLUME` and `dirsplit -n -s VOLUME -b 1 -o 0 -e1` (block size
// 1 and no overhead per name, so that both count exact bytes as the plan does), each given
// --peer-timeout seconds; and with --program, the built vantorel runs on it with --span (output to
// /dev/null) through run_measured for its wall-clock time and peak resident memory.
//
// A family is marked MISSED when our media exceed any other column on any seed, when the plan's
// time misses the target of its size (1 s up to 5,000 items, 3 s up to 100,000, 30 s beyond), or
// when the whole run of the program misses it or, from 100,000 items on (below that the program's
// own few megabytes dominate), holds more than 300 bytes per item at its peak.
// Being at the bound is shown, not judged: some families have no plan that reaches it. --quick
// judges no time (CI runs it on a shared machine so that the benchmark cannot rot), only media.
//
//   span_bench [--quick] [--seeds N] [--peers WORK-DIR] [--program VANTOREL --measure RUN-MEASURED]
//              [--peer-timeout S] [--base-steps N] [--steps-per-item N] [--max-steps N]
//              [GROUP or FAMILY-NAME-PART...]
// The step options change the planning's budget (TSpanTuning) for trials of other settings.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "search/Span.h"

namespace {

using VantorelBench::Median;
using VantorelBench::Seconds;
using VantorelBench::Uniform;

constexpr std::int64_t KB = 1024;
constexpr std::int64_t MB = 1024 * KB;
constexpr std::int64_t GB = 1024 * MB;
constexpr std::int64_t kBdr25 = 25025314816;
constexpr std::int64_t kBdr50 = 50050629632;
constexpr std::int64_t kDvd = 4482 * MB;
constexpr std::int64_t kCd = 700 * MB;
// From this many items on, the whole run's peak memory per item is judged.
constexpr std::size_t kJudgedMemoryItems = 100000;

struct TFamily {
    std::string Group;  // "literature", "realistic", "size"
    std::string Name;
    std::int64_t Volume;
    std::function<std::vector<std::int64_t>(std::mt19937_64&)> Make;
};

// n items drawn evenly from [low, high].
auto UniformItems(std::size_t n, std::int64_t low, std::int64_t high) {
    return [=](std::mt19937_64& random) {
        std::vector<std::int64_t> sizes(n);
        for (std::int64_t& size : sizes) {
            size = Uniform(random, low, high);
        }
        return sizes;
    };
}

// Falkenauer's triplets: n / 3 groups of three items that fill a medium of 1000 exactly, the first
// of 380 to 490, the second of 250 to half what is left, the third the rest.
auto Triplets(std::size_t n) {
    return [=](std::mt19937_64& random) {
        std::vector<std::int64_t> sizes;
        for (std::size_t t = 0; t < n / 3; ++t) {
            const std::int64_t a = Uniform(random, 380, 490);
            const std::int64_t b = Uniform(random, 250, (1000 - a) / 2);
            sizes.insert(sizes.end(), {a, b, 1000 - a - b});
        }
        return sizes;
    };
}

// CD track rips as WAV files: 44 bytes of header and 2352 bytes a sector, 75 sectors a second,
// 2 to 9 minutes each.
auto Tracks(std::size_t n) {
    return [=](std::mt19937_64& random) {
        std::vector<std::int64_t> sizes(n);
        for (std::int64_t& size : sizes) {
            size = 44 + 2352 * 75 * Uniform(random, 120, 540);
        }
        return sizes;
    };
}

// The sizes of make, times unit.
template <typename F>
auto Scaled(F make, std::int64_t unit) {
    return [=](std::mt19937_64& random) {
        std::vector<std::int64_t> sizes = make(random);
        for (std::int64_t& size : sizes) {
            size *= unit;
        }
        return sizes;
    };
}

// Several kinds mixed: each part n items of low to high.
struct TPart {
    std::size_t N;
    std::int64_t Low;
    std::int64_t High;
};
auto Mixed(std::vector<TPart> parts) {
    return [=](std::mt19937_64& random) {
        std::vector<std::int64_t> sizes;
        for (const TPart& part : parts) {
            for (std::size_t i = 0; i < part.N; ++i) {
                sizes.push_back(Uniform(random, part.Low, part.High));
            }
        }
        return sizes;
    };
}

std::vector<TFamily> Families() {
    std::vector<TFamily> f;
    const auto add = [&](const char* group, const char* name, std::int64_t volume, auto make) {
        f.push_back({group, name, volume, make});
    };
    // Falkenauer's uniform classes: items of 20 to 100 onto media of 150, here in MiB; and his
    // triplets onto media of 1000, here in units of a million bytes.
    add("literature", "Falkenauer u120: 20-100 @ 150 (MiB)", 150 * MB,
        Scaled(UniformItems(120, 20, 100), MB));
    add("literature", "Falkenauer u250", 150 * MB, Scaled(UniformItems(250, 20, 100), MB));
    add("literature", "Falkenauer u500", 150 * MB, Scaled(UniformItems(500, 20, 100), MB));
    add("literature", "Falkenauer u1000", 150 * MB, Scaled(UniformItems(1000, 20, 100), MB));
    add("literature", "Falkenauer t60: triplets @ 1000 (MB)", 1000000000,
        Scaled(Triplets(60), 1000000));
    add("literature", "Falkenauer t120", 1000000000, Scaled(Triplets(120), 1000000));
    add("literature", "Falkenauer t249", 1000000000, Scaled(Triplets(249), 1000000));
    add("literature", "Falkenauer t501", 1000000000, Scaled(Triplets(501), 1000000));
    add("literature", "1000 items in (C/4, C/2] @ 10^6", 1000000,
        UniformItems(1000, 250001, 500000));
    add("literature", "5000 items in (C/4, C/2] @ 10^6", 1000000,
        UniformItems(5000, 250001, 500000));
    add("literature", "20000 small items, 1-1% @ 10^6", 1000000, UniformItems(20000, 1, 10000));
    add("realistic", "200 films 0.7-12 GiB @ BD-R 25", kBdr25,
        UniformItems(200, 7 * GB / 10, 12 * GB));
    add("realistic", "60 films 8-40 GiB @ BD-R 50", kBdr50, UniformItems(60, 8 * GB, 40 * GB));
    add("realistic", "40 films 0.7-4.5 GB @ BD-R 25", kBdr25,
        UniformItems(40, 7 * GB / 10, 45 * GB / 10));
    add("realistic", "300 up to 4 GiB + 700 up to 100 MiB @ DVD", kDvd,
        Mixed({{300, 1, 4 * GB}, {700, 1, 100 * MB}}));
    add("realistic", "2000 photo folders 50-900 MiB @ DVD", kDvd,
        UniformItems(2000, 50 * MB, 900 * MB));
    add("realistic", "500 albums 40-200 MiB @ DVD", kDvd, UniformItems(500, 40 * MB, 200 * MB));
    add("realistic", "150 CD rips (albums) 250-800 MiB @ DVD", kDvd,
        UniformItems(150, 250 * MB, 800 * MB));
    add("realistic", "1500 WAV tracks @ CD 700 MiB", kCd, Tracks(1500));
    add("realistic", "mixed library: 494 items, ~600 GB @ BD-R 25", kBdr25,
        Mixed({{60, GB, 12 * GB},
               {180, 50 * MB, 800 * MB},
               {120, 100 * MB, 2 * GB},
               {134, KB, 10 * MB}}));
    add("size", "5,000 files 4 KiB-40 MiB @ DVD", kDvd, UniformItems(5000, 4 * KB, 40 * MB));
    add("size", "5,000 mixed: films, albums, photos @ BD-R 25", kBdr25,
        Mixed({{500, GB, 12 * GB}, {1500, 50 * MB, 800 * MB}, {3000, MB, 60 * MB}}));
    add("size", "100,000 files 4 KiB-40 MiB @ DVD", kDvd, UniformItems(100000, 4 * KB, 40 * MB));
    add("size", "100,000 items in (C/4, C/2] @ DVD", kDvd,
        UniformItems(100000, kDvd / 4 + 1, kDvd / 2));
    add("size", "1,000,000 files 1 KiB-8 MiB @ DVD", kDvd, UniformItems(1000000, KB, 8 * MB));
    return f;
}

// A tree of sparse files, one at the top level for each size, named item-0000001 and on.
void MakeTree(const std::filesystem::path& root, const std::vector<std::int64_t>& sizes) {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    char name[32];
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        std::snprintf(name, sizeof name, "item-%07zu", i + 1);
        const std::string path = (root / name).string();
        const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(sizes[i])) != 0 || close(fd) != 0) {
            std::perror(path.c_str());
            std::exit(2);
        }
    }
}

// Runs a shell command and returns its standard output, or nothing when it failed or timed out.
bool Capture(const std::string& command, std::string& out) {
    out.clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return false;
    }
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, got);
    }
    return pclose(pipe) == 0;
}

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// fpart's partitions: the distinct numbers that start its lines ("N<tab>size<tab>path").
long FpartMedia(const std::string& tree, std::int64_t volume, int timeout) {
    std::string out;
    if (!Capture("timeout " + std::to_string(timeout) + " fpart -s " + std::to_string(volume) +
                     " " + Quoted(tree) + " 2>/dev/null",
                 out)) {
        return -1;
    }
    std::set<long> partitions;
    for (std::size_t at = 0; at < out.size();) {
        partitions.insert(std::strtol(out.c_str() + at, nullptr, 10));
        const std::size_t end = out.find('\n', at);
        at = end == std::string::npos ? out.size() : end + 1;
    }
    return static_cast<long>(partitions.size());
}

// dirsplit's media: its line "Calculated, using N volumes.".
long DirsplitMedia(const std::string& tree, std::int64_t volume, int timeout,
                   const std::string& scratch) {
    std::string out;
    if (!Capture("cd " + Quoted(scratch) + " && timeout " + std::to_string(timeout) +
                     " dirsplit -n -s " + std::to_string(volume) + " -b 1 -o 0 -e1 " +
                     Quoted(tree) + " 2>&1",
                 out)) {
        return -1;
    }
    const std::string key = "Calculated, using ";
    const std::size_t at = out.find(key);
    return at == std::string::npos ? -1 : std::strtol(out.c_str() + at + key.size(), nullptr, 10);
}

struct TMeasured {
    double Seconds = -1;
    double BytesPerItem = -1;
    int Code = -1;
};

TMeasured RunProgram(const std::string& measure, const std::string& program,
                     const std::string& tree, std::int64_t volume, std::size_t items) {
    std::string out;
    TMeasured m;
    if (!Capture(Quoted(measure) + " " + Quoted(program) + " -q --span " + Quoted(tree) + " " +
                     std::to_string(volume),
                 out)) {
        return m;
    }
    long long ns = 0;
    long kib = 0;
    if (std::sscanf(out.c_str(), "%lld %ld %d", &ns, &kib, &m.Code) != 3) {
        return m;
    }
    m.Seconds = static_cast<double>(ns) / 1e9;
    m.BytesPerItem = static_cast<double>(kib) * 1024.0 / static_cast<double>(items);
    return m;
}

const char* MethodName(Vantorel::ESpanMethod method) {
    switch (method) {
        case Vantorel::ESpanMethod::FirstFit:
            return "FFD";
        case Vantorel::ESpanMethod::BestFit:
            return "BFD";
        case Vantorel::ESpanMethod::Exchange:
            return "exchange";
        case Vantorel::ESpanMethod::MinimumSlack:
            return "MBS";
        case Vantorel::ESpanMethod::Exact:
            return "exact";
        case Vantorel::ESpanMethod::Bound:
            break;
    }
    return "?";
}

double TargetFor(std::size_t items) {
    return items <= 5000 ? 1.0 : items <= 100000 ? 3.0 : 30.0;
}

std::string Column(long value) {
    return value < 0 ? "-" : std::to_string(value);
}

}  // namespace

int main(int argc, char** argv) {
    int seeds = 3;
    bool quick = false;
    std::string peers;
    std::string program;
    std::string measure;
    int peerTimeout = 120;
    Vantorel::TSpanTuning tuning;
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "span_bench: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--quick") {
            quick = true;
        } else if (arg == "--seeds") {
            seeds = std::max(1, std::atoi(value().c_str()));
        } else if (arg == "--peers") {
            // Absolute: dirsplit runs in it and is handed the tree below it.
            peers = std::filesystem::absolute(value()).string();
        } else if (arg == "--program") {
            program = value();
        } else if (arg == "--measure") {
            measure = value();
        } else if (arg == "--base-steps") {
            tuning.BaseSteps = std::strtoull(value().c_str(), nullptr, 10);
        } else if (arg == "--steps-per-item") {
            tuning.StepsPerItem = std::strtoull(value().c_str(), nullptr, 10);
        } else if (arg == "--max-steps") {
            tuning.MaxSteps = std::strtoull(value().c_str(), nullptr, 10);
        } else if (arg == "--peer-timeout") {
            peerTimeout = std::max(1, std::atoi(value().c_str()));
        } else {
            only.push_back(arg);
        }
    }
    std::printf("%-46s %8s | %-12s %-12s %-12s %-12s | %5s %5s | %9s %9s %-9s | %9s %7s\n",
                "family", "n", "ours", "bound", "FFD", "BFD", "fpart", "dsplit", "plan med",
                "plan max", "found by", "run", "B/item");
    bool allMet = true;
    std::size_t atBound = 0;
    std::size_t seen = 0;
    for (const TFamily& family : Families()) {
        const bool named = std::any_of(only.begin(), only.end(), [&](const std::string& o) {
            return family.Group == o || family.Name.find(o) != std::string::npos;
        });
        if (!only.empty() && !named) {
            continue;
        }
        std::string ours;
        std::string bounds;
        std::string ffd;
        std::string bfd;
        std::vector<double> times;
        std::size_t n = 0;
        bool met = true;
        long worstPeer = -1;
        std::vector<std::int64_t> firstSizes;
        std::size_t firstMedia = 0;
        std::string method;
        for (int seed = 1; seed <= seeds; ++seed) {
            std::mt19937_64 random(static_cast<std::uint64_t>(seed) * 7919 + family.Name.size());
            std::vector<std::int64_t> sizes = family.Make(random);
            std::sort(sizes.rbegin(), sizes.rend());
            n = sizes.size();
            Vantorel::TSpanObserver silent;
            const auto start = std::chrono::steady_clock::now();
            const Vantorel::TSpanPlan plan =
                Vantorel::PlanSpan(sizes, family.Volume, silent, tuning);
            times.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            const std::size_t used = plan.Media.size();
            ours += std::to_string(used) + " ";
            bounds += std::to_string(plan.LowerBound) + " ";
            ffd += std::to_string(plan.FirstFitMedia) + " ";
            bfd += std::to_string(plan.BestFitMedia) + " ";
            atBound += used == plan.LowerBound ? 1 : 0;
            ++seen;
            met = met && used <= plan.FirstFitMedia && used <= plan.BestFitMedia;
            if (seed == 1) {
                firstSizes = sizes;
                firstMedia = used;
                method = MethodName(plan.Method);
            }
        }
        const double median = Median(times);
        const double slowest = *std::max_element(times.begin(), times.end());
        met = met && (quick || slowest <= TargetFor(n));

        long fpart = -1;
        long dirsplit = -1;
        TMeasured run;
        if (!peers.empty()) {
            const std::filesystem::path root = std::filesystem::path(peers) / "tree";
            MakeTree(root, firstSizes);
            fpart = FpartMedia(root.string(), family.Volume, peerTimeout);
            dirsplit = DirsplitMedia(root.string(), family.Volume, peerTimeout, peers);
            for (const long peer : {fpart, dirsplit}) {
                if (peer >= 0) {
                    met = met && firstMedia <= static_cast<std::size_t>(peer);
                    worstPeer = std::max(worstPeer, peer);
                }
            }
            if (!program.empty() && !measure.empty() && family.Group == "size") {
                run = RunProgram(measure, program, root.string(), family.Volume, n);
                // Per item only where the items outweigh the program's own few megabytes.
                met = met && run.Code == 0 && (quick || run.Seconds <= TargetFor(n)) &&
                      (n < kJudgedMemoryItems || run.BytesPerItem <= 300);
            }
            std::filesystem::remove_all(root);
        }
        allMet = allMet && met;
        char runText[32] = "-";
        char bytesText[32] = "-";
        if (run.Seconds >= 0) {
            std::snprintf(runText, sizeof runText, "%s", Seconds(run.Seconds).c_str());
            std::snprintf(bytesText, sizeof bytesText, "%.0f", run.BytesPerItem);
        }
        std::printf("%-46s %8zu | %-12s %-12s %-12s %-12s | %5s %5s | %9s %9s %-9s | %9s %7s%s\n",
                    family.Name.c_str(), n, ours.c_str(), bounds.c_str(), ffd.c_str(), bfd.c_str(),
                    Column(fpart).c_str(), Column(dirsplit).c_str(), Seconds(median).c_str(),
                    Seconds(slowest).c_str(), method.c_str(), runText, bytesText,
                    met ? "" : "  MISSED");
        std::fflush(stdout);
    }
    std::printf(
        "\nours, bound, FFD, BFD: per seed, the media of the plan, the lower bound, first-fit and "
        "best-fit decreasing.\nfpart, dsplit: media of the first seed's tree (- when not run or "
        "timed out). plan med/max: the planning's time.\nfound by: what found the first seed's "
        "plan. run, B/item: the whole program on the first seed's tree, its peak memory per "
        "item.\nPlans at the bound: %zu of %zu.\n%s\n",
        atBound, seen, allMet ? "All targets met." : "Some targets missed (marked MISSED).");
    return allMet ? 0 : 1;
}
