// What the search and span benchmarks share: drawing sizes, and summing up and showing times.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace VantorelBench {

// A size drawn evenly from [low, high].
inline std::int64_t Uniform(std::mt19937_64& random, std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(random);
}

// The middle value (the upper one of the two middle values for an even count).
inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Seconds in the unit that reads best: "12.3 us", "4.56 ms", "1.23 s".
inline std::string Seconds(double s) {
    char text[32];
    if (s < 1e-3) {
        std::snprintf(text, sizeof text, "%.1f us", s * 1e6);
    } else if (s < 1) {
        std::snprintf(text, sizeof text, "%.2f ms", s * 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.2f s", s);
    }
    return text;
}

}  // namespace VantorelBench
