// The unit the search counts in with --iso: the largest that loses at most 1% of the room, and
// sizes rounded up to it, never down.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "Support/TestSupport.h"
#include "collection/AllocationUnit.h"

namespace {

using Vantorel::AllocationUnit;
using Vantorel::RoundToAllocationUnit;
using Vantorel::TItem;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

std::vector<TItem> ItemsOf(const std::vector<std::int64_t>& sizes) {
    std::vector<TItem> items;
    for (const std::int64_t size : sizes) {
        items.push_back({L"item", size});
    }
    return items;
}

std::vector<std::int64_t> SizesOf(const std::vector<TItem>& items) {
    std::vector<std::int64_t> sizes;
    for (const TItem& item : items) {
        sizes.push_back(item.Size);
    }
    return sizes;
}

struct TUnitCase {
    const char* Name;
    std::vector<std::int64_t> Sizes;
    std::int64_t Room;
    std::int64_t Unit;
};

// The unit is the largest power of two up to 2048 with (k + 1) (g - 1) <= room / 100, k being the
// most items of positive size that fit together.
TEST(AllocationUnit, IsTheLargestThatWastesAtMostAHundredthOfTheRoom) {
    const std::vector<std::int64_t> thousandSmall(1000, 500);
    for (const TUnitCase& c : {
             TUnitCase{"a room below 100 bytes", {10, 20}, 99, 1},
             TUnitCase{"no items", {}, 1000000, 2048},
             // Nothing fits: only the room's last unit is lost, 2047 <= 2047.
             TUnitCase{"one unit of the room, at the limit", {300000}, 204700, 2048},
             TUnitCase{"just below it", {300000}, 204699, 1024},
             // Two of the three fit: 3 * 2047 = 6141 <= 6141.
             TUnitCase{"three films, two fit", {400000, 300000, 200000}, 614100, 2048},
             TUnitCase{"three films, one byte less", {400000, 300000, 200000}, 614099, 1024},
             // All 1000 fit: 1001 * 7 = 7007 <= 10000 < 1001 * 15.
             TUnitCase{"a thousand small files", thousandSmall, 1000000, 8},
             // Zeros and items larger than the room never count among those that fit.
             TUnitCase{"zeros and oversized", {0, 0, 0, 5000000, 100000}, 614100, 2048},
         }) {
        EXPECT_EQ(AllocationUnit(ItemsOf(c.Sizes), c.Room), c.Unit) << c.Name;
    }
}

// On generated collections: the unit meets its condition and twice it would not; rounding never
// lowers a size, gives multiples of the unit, leaves zeros at zero, and over any selection that
// fits with the rounded sizes adds at most a hundredth of the room, the room's last part unit
// included.
TEST(AllocationUnit, RoundsUpToMultiplesAndLosesAtMostAHundredth) {
    std::mt19937_64 random(20261219);
    for (int instance = 0; instance < 300; ++instance) {
        const std::size_t n = 1 + random() % 40;
        const std::int64_t largest = std::int64_t{1} << (4 + random() % 30);
        std::vector<std::int64_t> sizes;
        for (std::size_t i = 0; i < n; ++i) {
            sizes.push_back(random() % 8 == 0
                                ? 0
                                : 1 + static_cast<std::int64_t>(
                                          random() % static_cast<std::uint64_t>(largest)));
        }
        const std::int64_t room =
            1 + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(largest * 6));
        std::vector<TItem> items = ItemsOf(sizes);
        const std::int64_t unit = RoundToAllocationUnit(items, room);
        ASSERT_TRUE(std::has_single_bit(static_cast<std::uint64_t>(unit)));
        ASSERT_LE(unit, Vantorel::kLargestAllocationUnit);
        ASSERT_EQ(unit, AllocationUnit(ItemsOf(sizes), room));

        // The most items that fit together, the smallest first.
        std::vector<std::int64_t> ascending = sizes;
        std::sort(ascending.begin(), ascending.end());
        std::int64_t k = 0;
        std::int64_t total = 0;
        for (const std::int64_t size : ascending) {
            if (size > 0 && total + size <= room) {
                total += size;
                ++k;
            }
        }
        EXPECT_LE((k + 1) * (unit - 1), room / 100);
        if (unit < Vantorel::kLargestAllocationUnit) {
            EXPECT_GT((k + 1) * (2 * unit - 1), room / 100);
        }

        const std::vector<std::int64_t> rounded = SizesOf(items);
        for (std::size_t i = 0; i < n; ++i) {
            ASSERT_GE(rounded[i], sizes[i]);
            ASSERT_LT(rounded[i] - sizes[i], unit);
            // What fits still fits; only what rounding would take past the room is not a multiple.
            ASSERT_EQ(rounded[i] <= room, sizes[i] <= room);
            if (rounded[i] != room || rounded[i] % unit == 0) {
                ASSERT_EQ(rounded[i] % unit, 0);
            } else {
                ASSERT_GT(sizes[i] + unit - sizes[i] % unit, room);
            }
        }
        // Every selection of up to 12 items that fits with rounded sizes.
        const std::size_t m = std::min<std::size_t>(n, 12);
        for (std::uint32_t mask = 0; mask < (1u << m); ++mask) {
            std::int64_t before = 0;
            std::int64_t after = 0;
            for (std::size_t i = 0; i < m; ++i) {
                if ((mask >> i) & 1) {
                    before += sizes[i];
                    after += rounded[i];
                }
            }
            if (after <= room) {
                // What rounding adds, and the room's last part unit, which no total of multiples
                // of the unit can fill.
                ASSERT_LE(after - before + room % unit, room / 100);
            }
        }
    }
}

// An item just below the room alone fills the medium best: rounded past the room it could no
// longer be chosen and would be called too large, so it takes the room itself.
TEST(AllocationUnit, WhatFitsStillFitsAfterRounding) {
    std::vector<TItem> items = ItemsOf({999999990, 4097, 1000000001});
    EXPECT_EQ(RoundToAllocationUnit(items, 1000000000), 2048);
    EXPECT_EQ(SizesOf(items), (std::vector<std::int64_t>{1000000000, 6144, 1000001536}));
}

TEST(AllocationUnit, KeepsSizesThatCannotBeRounded) {
    std::vector<TItem> items = ItemsOf({kMax, kMax - 100, 4097, 0, 2048});
    EXPECT_EQ(RoundToAllocationUnit(items, 1000000000), 2048);
    EXPECT_EQ(SizesOf(items), (std::vector<std::int64_t>{kMax, kMax - 100, 6144, 0, 2048}));
}

}  // namespace
