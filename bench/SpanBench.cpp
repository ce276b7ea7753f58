// Planning whole collections onto several media (PlanSpan): how long a plan takes, and how many
// media it uses against the lower bound and, on small collections, against the true minimum.
//
// Groups of families:
// - target: collections as people archive them (40 films for Blu-ray, 200 albums for DVD, 20,000
//   photos for 64 GB cards);
// - filled: the same kinds of items cut so that they fill a number of media to the byte, so that
//   a plan with as many media as the bound is known to exist;
// - tight: the same collections on media just large enough to hold them on a given number, where
//   filling in turn may need one more and the bound may or may not be reached;
// - small: collections small enough for the true minimum number of media, found exactly over
//   every subset of the items (the fewest media and the least fill of the last one that hold it),
//   also among the plans that keep medium 1 as the plan has it;
// - beyond: 200 films and 25 filled BD-R, where each medium's own search takes up to seconds;
//   shown with --all or when named, and not judged.
//
// Each family has five seeds. A plan is timed as the quickest of up to five runs, stopped once
// 50 ms have been spent; the table shows the median and the slowest seed. A family is marked
// MISSED when its median is 0.5 s or more, its slowest seed 1 s or more, a plan is not settled (at
// the bound, or proved to need no fewer media, or no fewer while keeping medium 1), or on a small
// collection the plan or anything it claims disagrees with the exact minimum.
//
//   span_bench [--quick] [--all] [GROUP or part of a FAMILY name...]
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Span.h"

namespace {

using VantorelBench::Median;
using VantorelBench::Seconds;
using VantorelBench::Uniform;

constexpr std::int64_t MB = 1024 * 1024;
constexpr std::int64_t GB = 1024 * MB;
constexpr std::int64_t kBdr = 25025314816;  // a single-layer BD-R's exact capacity

struct TInstance {
    std::vector<std::int64_t> Sizes;  // largest first
    std::int64_t Volume = 0;
    std::size_t Planted = 0;  // when built to fill this many media to the byte
};

struct TFamily {
    std::string Group;  // "small": checked against the exact minimum; "beyond": only with --all
    std::string Name;
    std::size_t N;
    std::function<TInstance(std::size_t n, std::mt19937_64& random)> Make;
};

TInstance Finish(std::vector<std::int64_t> sizes, std::int64_t volume, std::size_t planted = 0) {
    std::sort(sizes.rbegin(), sizes.rend());
    return {std::move(sizes), volume, planted};
}

auto UniformFamily(std::int64_t low, std::int64_t high, std::int64_t volume) {
    return [=](std::size_t n, std::mt19937_64& random) {
        std::vector<std::int64_t> sizes(n);
        for (std::int64_t& size : sizes) {
            size = Uniform(random, low, high);
        }
        return Finish(std::move(sizes), volume);
    };
}

// `media` media of `volume` bytes, each cut into items of low to high bytes that fill it to the
// byte (low * 2 <= high, and volume >= low). The item count follows from the sizes.
auto PlantedFamily(std::int64_t low, std::int64_t high, std::int64_t volume, std::size_t media) {
    return [=](std::size_t, std::mt19937_64& random) {
        std::vector<std::int64_t> sizes;
        for (std::size_t m = 0; m < media; ++m) {
            std::int64_t left = volume;
            while (left > high) {
                // Leave at least low, so that the rest can always be cut.
                const std::int64_t size = Uniform(random, low, std::min(high, left - low));
                sizes.push_back(size);
                left -= size;
            }
            sizes.push_back(left);
        }
        return Finish(std::move(sizes), volume, media);
    };
}

// n items of low to high bytes on `media` media just large enough to hold their total, and a
// 1/spare more (none when spare is 0): a plan with that many media may or may not exist.
auto TightFamily(std::int64_t low, std::int64_t high, std::int64_t media, std::int64_t spare) {
    return [=](std::size_t n, std::mt19937_64& random) {
        std::vector<std::int64_t> sizes(n);
        std::int64_t total = 0;
        for (std::int64_t& size : sizes) {
            size = Uniform(random, low, high);
            total += size;
        }
        const std::int64_t volume = (total + media - 1) / media;
        return Finish(std::move(sizes), volume + (spare == 0 ? 0 : volume / spare));
    };
}

std::vector<TFamily> Families() {
    const std::int64_t filmLow = 7 * GB / 10;
    const std::int64_t filmHigh = 45 * GB / 10;
    std::vector<TFamily> f;
    const auto add = [&](const char* group, const char* name, std::size_t n, auto make) {
        f.push_back({group, name, n, make});
    };
    add("target", "films 0.7-4.5 GB @ 23866Mb", 40, UniformFamily(filmLow, filmHigh, 23866 * MB));
    add("target", "films 0.7-4.5 GB @ BD-R", 40, UniformFamily(filmLow, filmHigh, kBdr));
    add("target", "albums 40-200 MB @ 4482Mb", 200, UniformFamily(40 * MB, 200 * MB, 4482 * MB));
    add("target", "photos 1-60 MB @ 64Gb", 20000, UniformFamily(MB, 60 * MB, 64 * GB));
    add("filled", "films filling 5 BD-R to the byte", 0, PlantedFamily(filmLow, filmHigh, kBdr, 5));
    add("filled", "albums filling 6 DVD to the byte", 0,
        PlantedFamily(40 * MB, 200 * MB, 4482 * MB, 6));
    add("filled", "photos filling 10 cards to the byte", 0,
        PlantedFamily(MB, 60 * MB, 64 * GB, 10));
    add("tight", "films 0.7-4.5 GB, 5 media just hold them", 40,
        TightFamily(filmLow, filmHigh, 5, 0));
    add("tight", "albums 40-200 MB, 6 media just hold them", 200,
        TightFamily(40 * MB, 200 * MB, 6, 0));
    add("tight", "photos 1-60 MB, 10 media just hold them", 20000, TightFamily(MB, 60 * MB, 10, 0));
    add("small", "films 0.7-4.5 GB @ 8152Mb", 16, UniformFamily(filmLow, filmHigh, 8152 * MB));
    add("small", "films 0.7-4.5 GB @ 4482Mb", 18, UniformFamily(filmLow, filmHigh, 4482 * MB));
    add("small", "films filling 4 DVD-DL to the byte", 0,
        PlantedFamily(filmLow, filmHigh, 8152 * MB, 4));
    add("small", "videos 1-3 GB filling 4 DVD-DL to the byte", 0,
        PlantedFamily(GB, 3 * GB, 8152 * MB, 4));
    add("small", "films 0.7-4.5 GB, 4 media, 0.1% spare", 20,
        TightFamily(filmLow, filmHigh, 4, 1000));
    add("small", "films 0.7-4.5 GB, 5 media, 0.01% spare", 22,
        TightFamily(filmLow, filmHigh, 5, 10000));
    add("small", "videos 30-70% of a DVD", 20,
        UniformFamily(4482 * MB * 3 / 10, 4482 * MB * 7 / 10, 4482 * MB));
    add("beyond", "films 0.7-4.5 GB @ BD-R", 200, UniformFamily(filmLow, filmHigh, kBdr));
    add("beyond", "films filling 25 BD-R to the byte", 0,
        PlantedFamily(filmLow, filmHigh, kBdr, 25));
    return f;
}

// The fewest media of `volume` bytes that hold every size (each at most the volume), by the
// classic dynamic programme over subsets: for each subset the fewest media and, with that many,
// the least fill of the last one. At most 24 items.
std::size_t ExactMinimum(const std::vector<std::int64_t>& sizes, std::int64_t volume) {
    const std::size_t n = sizes.size();
    if (n == 0) {
        return 0;
    }
    struct TState {
        std::uint32_t Media;
        std::int64_t Fill;
    };
    std::vector<TState> best(std::size_t{1} << n, {std::numeric_limits<std::uint32_t>::max(), 0});
    best[0] = {1, 0};
    for (std::uint32_t mask = 0; mask < best.size(); ++mask) {
        const TState s = best[mask];
        for (std::size_t i = 0; i < n; ++i) {
            if ((mask >> i & 1) != 0) {
                continue;
            }
            TState next = s.Fill + sizes[i] <= volume ? TState{s.Media, s.Fill + sizes[i]}
                                                      : TState{s.Media + 1, sizes[i]};
            TState& slot = best[mask | (1u << i)];
            if (next.Media < slot.Media || (next.Media == slot.Media && next.Fill < slot.Fill)) {
                slot = next;
            }
        }
    }
    return best.back().Media;
}

struct TSilent : Vantorel::TSpanObserver {};

}  // namespace

int main(int argc, char** argv) {
    int seeds = 5;
    bool all = false;
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--quick") {
            seeds = 1;
        } else if (arg == "--all") {
            all = true;
        } else {
            only.push_back(arg);
        }
    }
    std::printf("%-7s %-42s %6s | %10s %10s | %-16s %-18s %-7s | %s\n", "group", "family", "n",
                "med", "max", "media", "bound", "settled", "exact minimum (keeping medium 1)");
    bool allMet = true;
    for (const TFamily& family : Families()) {
        const bool named = std::any_of(only.begin(), only.end(), [&](const std::string& o) {
            return family.Group == o || family.Name.find(o) != std::string::npos;
        });
        if (only.empty() ? (family.Group == "beyond" && !all) : !named) {
            continue;
        }
        const bool exactCheck = family.Group == "small";
        std::vector<double> times;
        std::string media;
        std::string bounds;
        std::string exact;
        std::size_t settled = 0;
        std::size_t items = 0;
        bool right = true;
        for (int seed = 1; seed <= seeds; ++seed) {
            std::mt19937_64 random(static_cast<std::uint64_t>(seed) * 7919 + family.N);
            const TInstance instance = family.Make(family.N, random);
            items = std::max(items, instance.Sizes.size());
            Vantorel::TSpanPlan plan;
            double best = 0;
            double spent = 0;
            for (int run = 0; run < 5 && spent < 0.05; ++run) {
                TSilent silent;
                const auto start = std::chrono::steady_clock::now();
                plan = Vantorel::PlanSpan(instance.Sizes, instance.Volume, silent);
                const double s =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                best = run == 0 ? s : std::min(best, s);
                spent += s;
            }
            times.push_back(best);
            const std::size_t used = plan.Media.size();
            char text[64];
            if (used != plan.SequentialMedia) {
                std::snprintf(text, sizeof text, "%zu>%zu ", plan.SequentialMedia, used);
            } else {
                std::snprintf(text, sizeof text, "%zu ", used);
            }
            media += text;
            std::snprintf(text, sizeof text, "%zu%s%s%s ", plan.LowerBound,
                          plan.Minimal && used > plan.LowerBound ? "=" : "",
                          plan.FewerNeedAnotherFirst && !plan.Minimal ? "!" : "",
                          plan.FewerWithAnotherFirst ? "+" : "");
            bounds += text;
            // Settled: at the bound, or proved to need no fewer media, or no fewer while keeping
            // medium 1 (which the plan always keeps).
            settled += (plan.Minimal || plan.FewerNeedAnotherFirst) ? 1 : 0;
            if (instance.Planted != 0 && plan.LowerBound != instance.Planted) {
                std::printf("  seed %d: bound %zu for %zu planted media\n", seed, plan.LowerBound,
                            instance.Planted);
                right = false;
            }
            if (exactCheck) {
                // Over the items that fit: the larger ones are placed nowhere.
                std::vector<std::int64_t> fitting;
                std::vector<std::int64_t> rest;
                std::vector<char> first(instance.Sizes.size(), 0);
                for (const std::size_t p : plan.Media[0].Items) {
                    first[p] = 1;
                }
                for (std::size_t i = 0; i < instance.Sizes.size(); ++i) {
                    if (instance.Sizes[i] <= instance.Volume) {
                        fitting.push_back(instance.Sizes[i]);
                        if (first[i] == 0) {
                            rest.push_back(instance.Sizes[i]);
                        }
                    }
                }
                const std::size_t minimum = ExactMinimum(fitting, instance.Volume);
                const std::size_t keeping = 1 + ExactMinimum(rest, instance.Volume);
                std::snprintf(text, sizeof text, "%zu (%zu) ", minimum, keeping);
                exact += text;
                if (plan.LowerBound > minimum || used != keeping ||
                    (plan.FewerNeedAnotherFirst && keeping < used) ||
                    (plan.Minimal && minimum < used) ||
                    (plan.FewerWithAnotherFirst && minimum >= used)) {
                    std::printf("  seed %d: the plan or a claim disagrees with the minimum\n",
                                seed);
                    right = false;
                }
            }
        }
        const double median = Median(times);
        const double slowest = *std::max_element(times.begin(), times.end());
        const bool beyond = family.Group == "beyond";
        const bool met = beyond || (right && settled == static_cast<std::size_t>(seeds) &&
                                    median < 0.5 && slowest < 1.0);
        allMet = allMet && met;
        char settledText[16];
        std::snprintf(settledText, sizeof settledText, "%zu/%d", settled, seeds);
        std::printf("%-7s %-42s %6zu | %10s %10s | %-16s %-18s %-7s | %s%s\n", family.Group.c_str(),
                    family.Name.c_str(), items, Seconds(median).c_str(), Seconds(slowest).c_str(),
                    media.c_str(), bounds.c_str(), settledText, exact.empty() ? "-" : exact.c_str(),
                    met ? (beyond ? "  (not judged)" : "") : "  MISSED");
        std::fflush(stdout);
    }
    std::printf(
        "\nmedia: per seed, the media of the plan (a>b: filling one after another used a, the "
        "improvement b).\nbound: per seed, the lower bound, followed by = when an exact search "
        "proved that no plan uses fewer media than the plan, ! when it proved that no plan "
        "keeping medium 1 does, + when it found fewer media with another medium 1.\nsettled: "
        "seeds whose plan is proved to use the fewest media possible while keeping medium 1.\n"
        "%s\n",
        allMet ? "All targets met." : "Some targets missed (marked MISSED).");
    return allMet ? 0 : 1;
}
