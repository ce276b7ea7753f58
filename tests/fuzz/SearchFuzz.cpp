// The search against the plain enumeration of every combination, on small lists of any sizes: the
// same reports, remainders and selections, in the same order.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "PlainSearch.h"
#include "search/Search.h"

namespace {

struct TReport {
    std::int64_t Remainder;
    Vantorel::TSelection Selection;
    bool operator==(const TReport&) const = default;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    // The first bytes give the volume; then each item takes two bytes, up to 18 items, so that the
    // plain enumeration stays quick. Sizes of a few bits make ties and exact fits common.
    const std::int64_t volume = 1 + ((data[0] | (data[1] << 8)) & 0x3FFF);
    std::vector<std::int64_t> sizes;
    for (std::size_t k = 2; k + 1 < size && sizes.size() < 18; k += 2) {
        const unsigned raw = data[k] | (data[k + 1] << 8);
        sizes.push_back(static_cast<std::int64_t>(raw >> (raw & 7)) & 0x7FFF);
    }
    std::sort(sizes.begin(), sizes.end(), std::greater<>());
    std::vector<TReport> fast;
    std::vector<TReport> plain;
    Vantorel::SearchSubsets(sizes, volume, [&](std::int64_t r, const Vantorel::TSelection& s) {
        fast.push_back({r, s});
    });
    VantorelReference::SearchSubsetsPlain(sizes, volume,
                                          [&](std::int64_t r, const Vantorel::TSelection& s) {
                                              plain.push_back({r, s});
                                          });
    if (fast != plain) {
        std::abort();
    }
    return 0;
}
