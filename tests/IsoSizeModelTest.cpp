// The mastered-size model on its own: figures worked out by hand from the layout xorriso writes
// (IsoSize.cpp describes it). Blocks are 2048 bytes; an item's records at the root are charged
// 2048 / (2049 - 254) bytes per ISO record byte, 2048 / (2049 - 162) per Joliet record byte and
// 2048 / (2049 - 707) per continuation byte, rounded up; at the root, names may need 7 digits more.
// That the figures hold against xorriso itself is checked in IsoSizeTest.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "collection/IsoSize.h"

namespace {

const Vantorel::TSizeModel& Model() {
    return Vantorel::IsoSizes();
}

TEST(IsoSizeModel, FixedOverheadIsTheImageWithoutItems) {
    // 16 + 3 + 1 + 150 + 6 blocks; the ISO root's block and its "." and ".." (228 bytes: 261
    // charged); the continuation area's block and its ER field (237 bytes: 362); the Joliet root's
    // block and its two records (68 bytes: 74); four path tables of 10 bytes rounded up.
    EXPECT_EQ(Model().FixedOverhead(),
              176u * 2048 + (2048 + 261) + (2048 + 362) + (2048 + 74) + 4 * (10 + 2047));
}

TEST(IsoSizeModel, AFileAtTheRootTakesWholeBlocksAndARecordPerExtent) {
    // "Film.mkv", 5 GiB: two extents, so two records in each tree. ISO: name at most 8 + 7 + 2
    // characters (odd, no pad), 33 + 17 + PX 36 + TF 26 + NM 13 = 125, padded to 126; Joliet:
    // 34 + 2 * 15 = 64.
    const std::uint64_t film = std::uint64_t{5} << 30;
    EXPECT_EQ(Model().EntryItem(L"Film.mkv", film), film + 288 + 139);
    // One byte more takes a whole block more.
    EXPECT_EQ(Model().EntryItem(L"Film.mkv", film + 1), film + 2048 + 288 + 139);
    // Below 4 GiB, one extent: records of 126 and 64 bytes once.
    const std::uint64_t small = 2048 * 3 + 1;
    EXPECT_EQ(Model().EntryItem(L"Film.mkv", small), 4 * 2048 + 144 + 70);
    // 0xFFFFFFFF bytes are one extent, 2^32 two.
    EXPECT_EQ(Model().EntryItem(L"Film.mkv", 0xFFFFFFFF), (std::uint64_t{1} << 32) + 144 + 70);
    EXPECT_EQ(Model().EntryItem(L"Film.mkv", std::uint64_t{1} << 32),
              (std::uint64_t{1} << 32) + 288 + 139);
}

TEST(IsoSizeModel, ALongNameContinuesOutsideItsRecord) {
    // At the root a long name's ISO name has its 33 characters: 66 bytes before the fields, so a
    // name of up to 121 bytes fits in the 254 bytes of a record. One byte more moves 29 bytes of
    // the name and an NM head (34 bytes) to the continuation area, and a CE field takes their place
    // in the record; the Joliet name is 64 characters either way.
    const std::wstring fits(121, L'a');
    const std::wstring continues(122, L'a');
    EXPECT_EQ(Model().EntryItem(continues, 1) - Model().EntryItem(fits, 1), 52u);
    // Every further byte of name goes there: 147 bytes and an NM head, 232 charged.
    EXPECT_EQ(Model().EntryItem(std::wstring(240, L'a'), 1) - Model().EntryItem(continues, 1),
              232u - 52u);
}

TEST(IsoSizeModel, NamesCountTheirBytesAsTheSystemStoresThem) {
    // Two Cyrillic letters take four bytes, like four ASCII letters; a character beyond the basic
    // plane takes four.
    EXPECT_EQ(Model().EntryItem(L"Жж", 100), Model().EntryItem(L"abcd", 100));
    EXPECT_EQ(Model().EntryItem(L"\U0001F600", 100), Model().EntryItem(L"abcd", 100));
    EXPECT_EQ(Model().EntryItem(L"日本", 100), Model().EntryItem(L"abcdef", 100));
    if constexpr (sizeof(wchar_t) == 4) {
        // On POSIX systems a byte that was not UTF-8 is one code point U+DC80..U+DCFF, and one
        // byte on the disc.
        EXPECT_EQ(Model().EntryItem(L"\xDCFF\xDC80", 100), Model().EntryItem(L"ab", 100));
    }
    // A dot before the last character is the extension's: no dot is added to the ISO name.
    EXPECT_LT(Model().EntryItem(L"abcdefghij.txt", 100), Model().EntryItem(L"abcdefghijtxt.", 100));
}

TEST(IsoSizeModel, AFolderCountsItsRecordsBlocksAndPathTableEntries) {
    // Photos/a.jpg (2049 bytes), Photos/b.jpg (empty, so perhaps a device with a PN field),
    // Photos/x (an empty folder).
    const auto measure = Model().NewMeasure();
    measure->EnterDirectory(L"Photos");
    measure->Entry(L"a.jpg", 2049);
    measure->Entry(L"b.jpg", 0);
    measure->EnterDirectory(L"x");
    measure->LeaveDirectory();
    measure->LeaveDirectory();
    // At the root: an ISO record of 120 bytes (name at most 6 + 7), 137 charged; a Joliet record
    // of 60, 66 charged; path table entries of 22 and 34 bytes, twice each.
    const std::uint64_t root = 137 + 66 + 2 * (22 + 34);
    // Photos: three entries, so numbered names would have one digit more. ISO records 96, 96,
    // 114, 134 and 104 fit in a block, Joliet's too; x's path table entries are 10 and 12 bytes.
    const std::uint64_t photos = 2 * 2048 + 2 * (10 + 12);
    // x: a block of "." and ".." in each tree.
    const std::uint64_t x = 2 * 2048;
    EXPECT_EQ(measure->Total(), root + photos + x + 2 * 2048);
}

TEST(IsoSizeModel, AFolderOfManyFilesTakesTheBlocksItsRecordsNeedInAnyOrder) {
    // many/f0 .. many/f99, a byte each. A hundred entries: numbered names may have two digits
    // more. ISO records: "." and ".." of 96 bytes, ten of 110 (f0..f9) and ninety of 112; the
    // blocks after the first are each opened by a record that did not fit, at most 112 bytes, so
    // they hold at least 1937 bytes: 11276 bytes after the first record need at most 5 of them.
    // Joliet: 34 * 2 + 10 * 42 + 90 * 44 = 4448 bytes, in at most 3 blocks.
    const auto measure = Model().NewMeasure();
    measure->EnterDirectory(L"many");
    for (int i = 0; i < 100; ++i) {
        measure->Entry(L"f" + std::to_wstring(i), 1);
    }
    measure->LeaveDirectory();
    // The folder's own entry at the root: 116 and 56 bytes of records, 133 and 61 charged; path
    // table entries of 20 and 30 bytes.
    EXPECT_EQ(measure->Total(), (133 + 61 + 2 * (20 + 30)) + (6 + 3) * 2048 + 100 * 2048);
}

TEST(IsoSizeModel, ADeepChainOfFoldersIsMeasuredLevelByLevel) {
    // Each folder "d" holds only the next one: a block in each tree, and path table entries of 10
    // bytes in each of the four tables; the last one is empty. The first one's own entry at the
    // root: records of 110 and 50 bytes (126 and 55 charged), path table entries of 16 and 24.
    const std::uint64_t levels = 10000;
    const auto measure = Model().NewMeasure();
    for (std::uint64_t i = 0; i < levels; ++i) {
        measure->EnterDirectory(L"d");
    }
    for (std::uint64_t i = 0; i < levels; ++i) {
        measure->LeaveDirectory();
    }
    EXPECT_EQ(measure->Total(),
              (126 + 55 + 2 * (16 + 24)) + (levels - 1) * (2 * 2048 + 40) + 2 * 2048);
}

TEST(IsoSizeModel, SizesBeyondSixtyFourBitsSaturate) {
    EXPECT_EQ(Model().EntryItem(L"sparse", UINT64_MAX), UINT64_MAX);
    const auto measure = Model().NewMeasure();
    measure->EnterDirectory(L"folder");
    measure->Entry(L"a", UINT64_MAX - 4096);
    measure->Entry(L"b", UINT64_MAX - 4096);
    measure->LeaveDirectory();
    EXPECT_EQ(measure->Total(), UINT64_MAX);
}

}  // namespace
