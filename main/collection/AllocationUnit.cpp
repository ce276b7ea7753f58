#include "AllocationUnit.h"

#include <algorithm>
#include <limits>

#include "Base/CheckedArithmetic.h"

namespace Vantorel {

std::int64_t AllocationUnit(const std::vector<TItem>& items, std::int64_t room) {
    // The most items that fit together are the smallest ones: count them in increasing size.
    std::vector<std::int64_t> sizes;
    sizes.reserve(items.size());
    for (const TItem& item : items) {
        if (item.Size > 0 && item.Size <= room) {
            sizes.push_back(item.Size);
        }
    }
    std::sort(sizes.begin(), sizes.end());
    std::uint64_t fitting = 0;
    std::int64_t total = 0;
    for (const std::int64_t size : sizes) {
        if (size > room - total) {
            break;
        }
        total += size;
        ++fitting;
    }
    const std::uint64_t allowed = room < 0 ? 0 : static_cast<std::uint64_t>(room) / 100;
    std::int64_t unit = kLargestAllocationUnit;
    while (unit > 1 && Kvetra::SaturatingMul<std::uint64_t>(
                           fitting + 1, static_cast<std::uint64_t>(unit - 1)) > allowed) {
        unit /= 2;
    }
    return unit;
}

std::int64_t RoundToAllocationUnit(std::vector<TItem>& items, std::int64_t room) {
    const std::int64_t unit = AllocationUnit(items, room);
    if (unit == 1) {
        return unit;
    }
    for (TItem& item : items) {
        const std::int64_t over = item.Size % unit;
        if (over != 0 && item.Size <= std::numeric_limits<std::int64_t>::max() - (unit - over)) {
            // An item that fits must still fit: rounded past the room, it takes the whole room.
            const bool fits = item.Size <= room;
            item.Size += unit - over;
            if (fits && item.Size > room) {
                item.Size = room;
            }
        }
    }
    return unit;
}

}  // namespace Vantorel
