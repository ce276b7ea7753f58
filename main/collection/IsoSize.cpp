// What an item takes in the ISO 9660 image that `xorriso -as mkisofs -r -J -iso-level 3` masters,
// worked out from names and byte counts alone, as an upper bound that stays close.
//
// The image is 16 blocks of system area, three volume descriptors, then the metadata (each
// directory's ISO records, the Rock Ridge continuation areas, the ISO path tables, each directory's
// Joliet records, the Joliet path tables), one block that empty files point at, the file data
// (never earlier than block 33) and 300 KiB of padding. Blocks are 2048 bytes. A file's data takes
// whole blocks; a file of 4 GiB or more is written as several extents of 0xFFFFF800 bytes and a
// last one of at most 0xFFFFFFFF bytes, each with its own directory records.
//
// A directory's ISO record for an entry is 33 bytes, the ISO name (at most 31 characters, plus
// ";1" on files) and a pad byte to even length, then the Rock Ridge fields: PX (36 bytes), TF (26)
// and NM (5 + the name's bytes), and PN (20) for a device. When they do not fit in 254 bytes, the
// record is filled to 254 with a 28-byte CE field pointing into the directory's continuation area,
// where the rest of the name follows in NM fields of at most 250 name bytes each. Its Joliet record
// is 34 bytes plus the name in UCS-2, at most 64 characters. Records never straddle a block, nor do
// the continuation pieces: each directory's records, its continuation area and its Joliet records
// are packed in that order into whole blocks. Every directory also starts with the records "." and
// "..", and has one entry in each of the four path tables (8 bytes, its name, a pad byte to even
// length), which are contiguous and rounded up to whole blocks each.
//
// The ISO and Joliet names themselves are not reproduced (xorriso maps characters, truncates, and
// numbers names that collide, depending on the locale); the model takes their largest possible
// length instead: one ISO or Joliet character per byte of the name (the C locale gives that), one
// more for the dot that a file name without an extension gets, and as many digits as the collision
// numbers of the directory's entry count can need.
//
// The walk tells symbolic links apart: a link has no data, and its target goes into an SL field of
// its record (or, when the record would be too long, into the continuation area); the model counts
// the longest field a target of that length can make, and a Joliet record that xorriso does not
// write for it. Every other entry that is not a directory counts as a file of its size, and an
// empty one as a device (a PN field more); a pipe or socket takes less than a device.
//
// Records are packed in an order that the walk does not know (xorriso sorts them by ISO name), so
// a directory's blocks are bounded for any order. A block other than the last is closed only when
// the next record does not fit, so it holds at least 2049 bytes minus that record. Over n blocks,
// the records that open blocks 2..n are n - 1 different ones, at most as long as the n - 1 longest,
// which bounds n from the total, the longest records and the shortest (the last block holds at
// least one record). Within an item every directory's blocks are counted so. The items' own records
// share the root directory with those of other items, so they are charged in proportion instead:
// at most 2048 / (2049 - longest record) bytes of blocks per byte of record, the root's first block
// and its own records being part of the fixed overhead.
#include "IsoSize.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "Base/CheckedArithmetic.h"
#include "Platform/Paths.h"

namespace Vantorel {
namespace {

using Kvetra::SaturatingAdd;
using Kvetra::SaturatingMul;

constexpr std::uint64_t kSaturated = UINT64_MAX;
constexpr std::uint64_t kBlock = 2048;

// Directory records.
constexpr std::uint64_t kRecordHead = 33;           // the fixed part, before the name
constexpr std::uint64_t kRecordLimit = 254;         // the longest record xorriso writes
constexpr std::uint64_t kRockRidgeFixed = 36 + 26;  // PX and TF, in every ISO record
constexpr std::uint64_t kNameField = 5;             // NM's own bytes
constexpr std::uint64_t kNameFieldBytes = 250;      // the most name bytes one NM field carries
constexpr std::uint64_t kDeviceField = 20;          // PN, for a device
constexpr std::uint64_t kContinuationField = 28;    // CE
constexpr std::uint64_t kDotRecord = 96;        // "." and ".." of an ISO directory below the root
constexpr std::uint64_t kJolietDotRecord = 34;  // "." and ".." of a Joliet directory
constexpr std::uint64_t kIsoNameMax = 31;       // at -iso-level 3, before ";1"
constexpr std::uint64_t kFileVersion = 2;       // ";1"
constexpr std::uint64_t kJolietNameMax = 64;    // UCS-2 characters
constexpr std::uint64_t kMostCollisionDigits = 7;  // xorriso numbers at most 10^7 colliding names
constexpr std::uint64_t kPathTableHead = 8;
constexpr std::uint64_t kPathTables = 2;  // each tree has one in each byte order

// Extents: a file up to kSingleExtentMax bytes has one; a larger one has extents of kExtentBytes
// and a last one of at most kSingleExtentMax bytes.
constexpr std::uint64_t kSingleExtentMax = 0xFFFFFFFF;
constexpr std::uint64_t kExtentBytes = 0xFFFFF800;

// The longest name any system gives: 255 UTF-16 code units, 3 UTF-8 bytes each.
constexpr std::uint64_t kLongestName = 255 * 3;

// The root: "." with SP, PX, TF and CE (131 bytes, padded), ".." with PX and TF; Joliet's two; the
// continuation area's ER field that names the Rock Ridge extension; a path table entry of 10 bytes.
constexpr std::uint64_t kRootDotRecords = 132 + 96;
constexpr std::uint64_t kRootJolietDotRecords = 2 * kJolietDotRecord;
constexpr std::uint64_t kRootContinuation = 237;
constexpr std::uint64_t kRootPathTableEntry = 10;

// The blocks that do not depend on the choice: system area, three volume descriptors, the block
// that empty files point at, the padding, and the up to 6 blocks by which the data may start later
// than the metadata ends (the data never starts before block 33, while the least metadata ends at
// block 26: a root directory, its continuation area, four path tables, a Joliet root).
constexpr std::uint64_t kSystemArea = 16;
constexpr std::uint64_t kDescriptors = 3;
constexpr std::uint64_t kEmptyFileBlock = 1;
constexpr std::uint64_t kPadding = 150;
constexpr std::uint64_t kLateDataStart = 6;

std::uint64_t DivideUp(std::uint64_t a, std::uint64_t b) {
    return a / b + (a % b != 0 ? 1 : 0);
}

// a * 2048 / (2049 - longest), rounded up: the most block bytes that `a` bytes of records, none
// longer than longest, can take beyond a directory's first block.
std::uint64_t Packed(std::uint64_t a, std::uint64_t longest) {
    const std::uint64_t product = SaturatingMul(a, kBlock);
    return product == kSaturated ? kSaturated : DivideUp(product, kBlock + 1 - longest);
}

// The digits that xorriso's numbering of colliding names may add in a directory of `entries`
// entries: d digits give 10^d distinct numbers, which is enough once 10^d >= entries.
std::uint64_t CollisionDigits(std::uint64_t entries) {
    if (entries <= 1) {
        return 0;
    }
    std::uint64_t digits = 1;
    for (std::uint64_t reach = 10; reach < entries && digits < kMostCollisionDigits; reach *= 10) {
        ++digits;
    }
    return digits;
}

// How many directory records (one per extent) a file of `bytes` bytes gets.
std::uint64_t Extents(std::uint64_t bytes) {
    if (bytes <= kSingleExtentMax) {
        return 1;
    }
    return 1 + DivideUp(bytes - kSingleExtentMax, kExtentBytes);
}

enum class TKind : std::uint64_t { File = 0, Empty = 1, Directory = 2, Link = 3 };

// The most bytes a symbolic link's SL field takes for a target of `bytes` bytes: its own 5, and a
// component record (2 bytes, then the component) for every component, a root or ".." of 2; there
// are at most (bytes + 1) / 2 + 1 components, so at most 2 * bytes + 8 in all.
std::uint64_t LinkField(std::uint64_t bytes) {
    return SaturatingAdd<std::uint64_t>(SaturatingMul<std::uint64_t>(bytes, 2), 8);
}

// What the model needs of an entry's name.
struct TName {
    // The name's bytes as the system stores them (raw bytes of a name that is not UTF-8 kept as
    // they are): for xorriso in the C locale every byte is a character of the ISO and Joliet names.
    std::uint64_t Bytes = 0;
    // A file's ISO name ends its name part with a dot, followed by the extension (what follows the
    // last dot). A name without a dot, or whose last dot is its last character, gets a dot more.
    bool GetsDot = false;
};

TName Describe(std::wstring_view name) {
    const std::size_t dot = name.rfind(L'.');
    return TName{Kvetra::Platform::ListByteCount(name), dot == name.npos || dot + 1 == name.size()};
}

// The length of an entry's ISO name, at most.
std::uint64_t IsoNameLength(TKind kind, const TName& name, std::uint64_t digits) {
    if (kind == TKind::Directory) {
        return std::min(kIsoNameMax, SaturatingAdd(name.Bytes, digits));
    }
    const std::uint64_t dot = name.GetsDot ? 1 : 0;
    return std::min(kIsoNameMax, SaturatingAdd(SaturatingAdd(name.Bytes, dot), digits)) +
           kFileVersion;
}

std::uint64_t JolietNameLength(const TName& name, std::uint64_t digits) {
    return std::min(kJolietNameMax, SaturatingAdd(name.Bytes, digits));
}

struct TRecord {
    std::uint64_t Length = 0;        // in the directory
    std::uint64_t Continuation = 0;  // in the directory's continuation area, 0 for none
};

// An entry's ISO record. An empty entry may be a device, whose record also holds a PN field; a
// symbolic link's holds an SL field of at most `link` bytes.
TRecord IsoRecord(TKind kind, const TName& name, std::uint64_t digits, std::uint64_t link = 0) {
    const std::uint64_t nameLength = IsoNameLength(kind, name, digits);
    const std::uint64_t head = kRecordHead + nameLength + (nameLength % 2 == 0 ? 1 : 0);
    const std::uint64_t fixedFields =
        kRockRidgeFixed + (kind == TKind::Empty ? kDeviceField : 0) + kNameField;
    TRecord record;
    const std::uint64_t whole = SaturatingAdd(SaturatingAdd(head + fixedFields, name.Bytes), link);
    if (whole <= kRecordLimit) {
        record.Length = whole + whole % 2;
        return record;
    }
    if (link != 0) {
        // What does not fit goes to the continuation area, name and target alike; each of the two
        // fields split there starts again with a head of its own, and the name may need one more
        // NM head per kNameFieldBytes.
        record.Length = kRecordLimit;
        const std::uint64_t moved = whole - (kRecordLimit - kContinuationField);
        record.Continuation =
            SaturatingAdd(SaturatingAdd(moved, 2 * kNameField),
                          SaturatingMul(kNameField, DivideUp(name.Bytes, kNameFieldBytes)));
        return record;
    }
    // The name is split: what fits before the CE field stays, the rest follows in the
    // continuation area, with one NM field head per kNameFieldBytes. The fixed part is at most
    // 33 + 33 + 82 + 5 bytes, so some of the name always stays.
    const std::uint64_t staying = kRecordLimit - kContinuationField - head - fixedFields;
    const std::uint64_t moved = name.Bytes - staying;
    record.Length = kRecordLimit;
    record.Continuation =
        SaturatingAdd(moved, SaturatingMul(kNameField, DivideUp(moved, kNameFieldBytes)));
    return record;
}

std::uint64_t JolietRecord(const TName& name, std::uint64_t digits) {
    return kRecordHead + 1 + 2 * JolietNameLength(name, digits);
}

std::uint64_t PathTableEntry(std::uint64_t nameLength) {
    return kPathTableHead + nameLength + nameLength % 2;
}

// What a directory adds to the four path tables.
std::uint64_t PathTableBytes(const TName& name, std::uint64_t digits) {
    const std::uint64_t iso = PathTableEntry(IsoNameLength(TKind::Directory, name, digits));
    const std::uint64_t joliet = PathTableEntry(2 * JolietNameLength(name, digits));
    return kPathTables * (iso + joliet);
}

// Lengths of records or continuation pieces, each at most a block, with their counts.
using TLengths = std::map<std::uint64_t, std::uint64_t>;

void Count(TLengths& lengths, std::uint64_t length, std::uint64_t count) {
    std::uint64_t& n = lengths[length];
    n = SaturatingAdd(n, count);
}

// The most blocks that pieces of these lengths take when packed one after the other, in any order,
// a piece that does not fit in what is left of a block going to the next block. Block k < n closes
// only when the piece that opens block k + 1 does not fit, so it holds at least 2049 bytes minus
// that piece; the pieces that open blocks 2..n are n - 1 different ones, at most the n - 1 longest;
// the last block holds at least the shortest piece. So n can only be as large as the largest n
// with (n - 1) * 2049 - (the n - 1 longest) <= total - shortest; the left side grows with n.
std::uint64_t PackedBlocks(const TLengths& lengths) {
    if (lengths.empty()) {
        return 0;
    }
    std::uint64_t total = 0;
    std::uint64_t count = 0;
    for (const auto& [length, n] : lengths) {
        total = SaturatingAdd(total, SaturatingMul(length, n));
        count = SaturatingAdd(count, n);
    }
    if (total == kSaturated || count == kSaturated) {
        return kSaturated;
    }
    const std::uint64_t budget = total - lengths.begin()->first;
    // Blocks after the first, taking opening pieces from the longest down.
    std::uint64_t further = 0;
    std::uint64_t used = 0;  // further * 2049 - (the `further` longest pieces)
    for (auto it = lengths.rbegin(); it != lengths.rend(); ++it) {
        const std::uint64_t step = kBlock + 1 - it->first;
        const std::uint64_t steps = std::min(it->second, (budget - used) / step);
        further += steps;
        used += steps * step;
        if (steps < it->second) {
            break;
        }
    }
    // Every block holds at least one piece.
    return std::min(1 + further, count);
}

// The entries of one directory as far as the model needs them: counts of records by kind, name
// and link field, so that the records can be laid out once the directory's entry count is known.
class TDirectory {
  public:
    void Insert(TKind kind, const TName& name, std::uint64_t records, std::uint64_t link = 0) {
        std::uint64_t& count = Records[TKey{name.Bytes, kind, name.GetsDot, link}];
        count = SaturatingAdd(count, records);
        ++Entries;
    }

    // The blocks of the directory in both trees and of its continuation area, and the path table
    // entries of its subdirectories.
    std::uint64_t Cost() const {
        const std::uint64_t digits = CollisionDigits(Entries);
        TLengths iso{{kDotRecord, 2}};
        TLengths continuation;
        TLengths joliet{{kJolietDotRecord, 2}};
        std::uint64_t pathTables = 0;
        for (const auto& [key, count] : Records) {
            const TKind kind = key.Kind;
            const TName name{key.NameBytes, key.GetsDot};
            const TRecord record = IsoRecord(kind, name, digits, key.Link);
            Count(iso, record.Length, count);
            if (record.Continuation != 0) {
                // A piece longer than a block would be chained over several; names are far
                // shorter than that.
                Count(continuation, std::min(record.Continuation, kBlock),
                      SaturatingMul(count, DivideUp(record.Continuation, kBlock)));
            }
            Count(joliet, JolietRecord(name, digits), count);
            if (kind == TKind::Directory) {
                pathTables =
                    SaturatingAdd(pathTables, SaturatingMul(count, PathTableBytes(name, digits)));
            }
        }
        const std::uint64_t blocks = SaturatingAdd(
            SaturatingAdd(PackedBlocks(iso), PackedBlocks(continuation)), PackedBlocks(joliet));
        return SaturatingAdd(SaturatingMul(blocks, kBlock), pathTables);
    }

  private:
    struct TKey {
        std::uint64_t NameBytes;
        TKind Kind;
        bool GetsDot;
        std::uint64_t Link;  // the most bytes of a link's SL field; 0 for other entries
        bool operator<(const TKey& other) const {
            return std::tie(NameBytes, Kind, GetsDot, Link) <
                   std::tie(other.NameBytes, other.Kind, other.GetsDot, other.Link);
        }
    };
    // Records (one per extent) by name bytes, kind, whether the ISO name gets a dot, and link
    // field.
    std::map<TKey, std::uint64_t> Records;
    std::uint64_t Entries = 0;
};

std::uint64_t DataBytes(std::uint64_t bytes) {
    return SaturatingMul(DivideUp(bytes, kBlock), kBlock);
}

// The longest record and continuation piece that an item can add to the root: a record is at most
// kRecordLimit; a piece carries at most the longest name but the bytes that stay in its record.
constexpr std::uint64_t kLongestJolietRecord = kRecordHead + 1 + 2 * kJolietNameMax;
const std::uint64_t kLongestRootPiece =
    std::max(kRootContinuation, IsoRecord(TKind::Empty, TName{kLongestName, true}, 0).Continuation);

// What an item's own entry adds at the root: its records (one per extent) in both root
// directories, its continuation pieces, its path table entries if it is a directory. The number of
// items at the root is not known, so collisions may need every digit.
std::uint64_t RootEntry(TKind kind, const TName& name, std::uint64_t records,
                        std::uint64_t link = 0) {
    const TRecord record = IsoRecord(kind, name, kMostCollisionDigits, link);
    std::uint64_t bytes = Packed(SaturatingMul(record.Length, records), kRecordLimit);
    if (record.Continuation != 0) {
        if (record.Continuation <= kLongestRootPiece) {
            bytes = SaturatingAdd(
                bytes, Packed(SaturatingMul(record.Continuation, records), kLongestRootPiece));
        } else {
            // Not a name any system gives: each piece is charged whole blocks of its own.
            bytes = SaturatingAdd(
                bytes,
                SaturatingMul(SaturatingMul(records, DivideUp(record.Continuation, kBlock) + 1),
                              kBlock));
        }
    }
    bytes = SaturatingAdd(bytes,
                          Packed(SaturatingMul(JolietRecord(name, kMostCollisionDigits), records),
                                 kLongestJolietRecord));
    if (kind == TKind::Directory) {
        bytes = SaturatingAdd(bytes, PathTableBytes(name, kMostCollisionDigits));
    }
    return bytes;
}

TKind EntryKind(std::uint64_t bytes) {
    return bytes == 0 ? TKind::Empty : TKind::File;
}

class TIsoMeasure final : public Kvetra::TTreeMeasure {
  public:
    void EnterDirectory(std::wstring_view name) override {
        if (Open.empty()) {
            Sum = SaturatingAdd(Sum, RootEntry(TKind::Directory, Describe(name), 1));
        } else {
            Open.back().Insert(TKind::Directory, Describe(name), 1);
        }
        Open.emplace_back();
    }

    void Entry(std::wstring_view name, std::uint64_t bytes) override {
        const TKind kind = EntryKind(bytes);
        if (Open.empty()) {
            // Not inside any directory: an entry at the root.
            Sum = SaturatingAdd(Sum, RootEntry(kind, Describe(name), Extents(bytes)));
        } else {
            Open.back().Insert(kind, Describe(name), Extents(bytes));
        }
        Sum = SaturatingAdd(Sum, DataBytes(bytes));
    }

    // A link has its records and no data: its target goes into its SL field.
    void Link(std::wstring_view name, std::uint64_t bytes) override {
        if (Open.empty()) {
            Sum = SaturatingAdd(Sum, RootEntry(TKind::Link, Describe(name), 1, LinkField(bytes)));
        } else {
            Open.back().Insert(TKind::Link, Describe(name), 1, LinkField(bytes));
        }
    }

    void LeaveDirectory() override {
        if (Open.empty()) {
            return;
        }
        Sum = SaturatingAdd(Sum, Open.back().Cost());
        Open.pop_back();
    }

    std::uint64_t Total() const override { return Sum; }

  private:
    std::vector<TDirectory> Open;  // the directories entered and not yet left, outermost first
    std::uint64_t Sum = 0;
};

class TIsoSizes final : public TSizeModel {
  public:
    std::uint64_t EntryItem(std::wstring_view name, std::uint64_t bytes) const override {
        return SaturatingAdd(RootEntry(EntryKind(bytes), Describe(name), Extents(bytes)),
                             DataBytes(bytes));
    }

    std::uint64_t LinkItem(std::wstring_view name, std::uint64_t bytes) const override {
        return RootEntry(TKind::Link, Describe(name), 1, LinkField(bytes));
    }

    std::unique_ptr<Kvetra::TTreeMeasure> NewMeasure() const override {
        return std::make_unique<TIsoMeasure>();
    }

    // A divided folder's pieces are items at its root, as a collection's items are at the disc's:
    // what the disc's root has beyond its items' records (the first blocks of both directories and
    // of the continuation area, "." and "..") it has too, and its own entry in the folder above.
    std::uint64_t DividedFolderOverhead(std::wstring_view name) const override {
        std::uint64_t bytes = kBlock + Packed(2 * kDotRecord, kRecordLimit);
        bytes += kBlock;
        bytes += kBlock + Packed(2 * kJolietDotRecord, kLongestJolietRecord);
        return SaturatingAdd(bytes, RootEntry(TKind::Directory, Describe(name), 1));
    }

    std::uint64_t FixedOverhead() const override {
        std::uint64_t bytes =
            (kSystemArea + kDescriptors + kEmptyFileBlock + kPadding + kLateDataStart) * kBlock;
        // The root directories' first blocks and their own records, its continuation area's first
        // block and the ER field; the items' records and pieces are charged to them.
        bytes += kBlock + Packed(kRootDotRecords, kRecordLimit);
        bytes += kBlock + Packed(kRootContinuation, kLongestRootPiece);
        bytes += kBlock + Packed(kRootJolietDotRecords, kLongestJolietRecord);
        // Four path tables, each the root's entry and the items' entries rounded up to a block.
        bytes += 2 * kPathTables * (kRootPathTableEntry + kBlock - 1);
        return bytes;
    }
};

}  // namespace

const TSizeModel& IsoSizes() {
    static const TIsoSizes model;
    return model;
}

}  // namespace Vantorel
