// Builds large, reproducible trees of sparse files for the directory-reading benchmark.
// Usage: make_scan_tree ROOT [FILE-COUNT]      nested folders of varied depth (200,000 files)
//        make_scan_tree --flat ROOT [COUNT]    one folder of empty files (1,000,000)
//        make_scan_tree --chain ROOT [DEPTH]   a chain of nested folders (40,000 deep)
//        make_scan_tree --photos ROOT [COUNT]  one folder of photos of 1 to 60 MB (20,000)
//        make_scan_tree --albums ROOT [COUNT]  folders of an album's tracks and its other files
//        (150) make_scan_tree --films ROOT [COUNT]   one folder of films of 0.7 to 4.5 GB (40)
//
// The root may be missing or an empty directory; anything else is refused, so that the tool never
// mixes its files with someone's data. Files are created and truncated to their size without
// writing a byte, so a tree costs inodes but next to no disk space.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The layout. Twenty top-level folders share the files evenly. Each folder, the top-level one
// first, takes 10 to 50 files; the next one is made below a randomly chosen earlier folder at most
// kMaxDepth levels down, which gives bushy subtrees of varied depth, until the share is used up.
constexpr std::uint64_t kDefaultFileCount = 200'000;
constexpr std::uint64_t kTopLevelFolders = 20;
constexpr std::uint64_t kMinFilesPerFolder = 10;
constexpr std::uint64_t kMaxFilesPerFolder = 50;
constexpr unsigned kMaxDepth = 6;  // below a top-level folder, which is depth 0

// A fixed seed makes every run build the same tree, so timings of different builds compare.
constexpr std::uint64_t kSeed = 0x5eed'2026'0001ULL;

// The flat folder: empty files named "file-0000000" and on, a dozen characters each, so that a
// run's output stays short (an empty file never improves a combination) however many there are.
constexpr std::uint64_t kDefaultFlatCount = 1'000'000;
// The chain: folders named "d", one inside the other, with a file of 1 MiB at the bottom; the path
// of the deepest is 80,000 characters long, far beyond what the system takes in one piece.
constexpr std::uint64_t kDefaultChainDepth = 40'000;
// The photos: IMG_00000.JPG and on, of 1 to 60 MB each, as a camera's folder holds them.
constexpr std::uint64_t kDefaultPhotoCount = 20'000;
// The albums: "Album 00000" and on, each of 8 to 16 FLAC tracks of 15 to 40 MB (120 to 640 MB),
// with a cue sheet, a log and a cover picture beside them, as a ripper leaves them.
constexpr std::uint64_t kDefaultAlbumCount = 150;
// The films: "Film 00000.mkv" and on, of 0.7 to 4.5 GB each.
constexpr std::uint64_t kDefaultFilmCount = 40;

constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr std::uint64_t kGiB = 1024 * kMiB;

// Sizes of up to 4 GiB go to ftruncate unchanged.
static_assert(sizeof(off_t) >= 8, "build with a 64-bit off_t");

struct TFolder {
    std::string Path;
    unsigned Depth;
};

struct TTotals {
    std::uint64_t Files = 0;
    std::uint64_t Folders = 0;
    std::uint64_t Bytes = 0;
};

// The engine's output sequence is fixed by the standard, but the standard distributions are not,
// so values are drawn from the raw output to get the same tree with any standard library.
class TRandom {
  public:
    explicit TRandom(std::uint64_t seed) : Engine(seed) {}
    // A value in [low, high]. The modulo bias is irrelevant for a test layout.
    std::uint64_t Between(std::uint64_t low, std::uint64_t high) {
        return low + Engine() % (high - low + 1);
    }

  private:
    std::mt19937_64 Engine;
};

[[noreturn]] void ThrowErrno(const std::string& what, const std::string& path) {
    throw std::system_error(errno, std::generic_category(), what + " '" + path + "'");
}

// Any byte count, not whole blocks: mostly small files, some media-sized ones and a few large ones,
// so that single sizes and the totals both need 64 bits.
std::uint64_t FileSize(TRandom& random) {
    const std::uint64_t kind = random.Between(1, 100);
    if (kind <= 60) {
        return random.Between(0, 1 * kMiB);
    }
    if (kind <= 90) {
        return random.Between(1 * kMiB, 100 * kMiB);
    }
    return random.Between(100 * kMiB, 4 * kGiB);
}

void MakeFolder(const std::string& path, TTotals& totals) {
    if (mkdir(path.c_str(), 0755) != 0) {
        ThrowErrno("cannot create folder", path);
    }
    ++totals.Folders;
}

void MakeSparseFile(const std::string& path, std::uint64_t size, TTotals& totals) {
    // O_EXCL: an existing file means the tree is not ours, so it is never overwritten.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        ThrowErrno("cannot create file", path);
    }
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        ThrowErrno("cannot set the size of", path);
    }
    if (close(fd) != 0) {
        ThrowErrno("cannot close", path);
    }
    ++totals.Files;
    totals.Bytes += size;
}

std::string NumberedName(const char* stem, std::uint64_t number, const char* suffix) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s%05llu%s", stem,
                  static_cast<unsigned long long>(number), suffix);
    return buffer;
}

// Fills one top-level folder (already created) with its share of the files.
void FillTopLevelFolder(const std::string& top, std::uint64_t share, TRandom& random,
                        TTotals& totals) {
    static const char* const kSuffixes[] = {".dat", ".jpg", ".flac", ".mkv", ".txt"};
    std::vector<TFolder> folders{{top, 0}};
    // Parents are drawn from the folders that may still have children.
    std::vector<std::size_t> openFolders{0};
    std::uint64_t fileNumber = 0;
    std::uint64_t folderNumber = 0;
    std::size_t current = 0;
    while (true) {
        const std::uint64_t count =
            std::min(share, random.Between(kMinFilesPerFolder, kMaxFilesPerFolder));
        for (std::uint64_t i = 0; i < count; ++i) {
            const char* suffix = kSuffixes[random.Between(0, std::size(kSuffixes) - 1)];
            MakeSparseFile(folders[current].Path + '/' + NumberedName("file", fileNumber++, suffix),
                           FileSize(random), totals);
        }
        share -= count;
        if (share == 0) {
            return;
        }
        const std::size_t parent = openFolders[random.Between(0, openFolders.size() - 1)];
        const TFolder child{folders[parent].Path + '/' + NumberedName("sub", folderNumber++, ""),
                            folders[parent].Depth + 1};
        MakeFolder(child.Path, totals);
        folders.push_back(child);
        current = folders.size() - 1;
        if (child.Depth < kMaxDepth) {
            openFolders.push_back(current);
        }
    }
}

// Refuses any root that holds something: the tool must not scatter files among existing ones.
void PrepareRoot(const std::filesystem::path& root) {
    std::error_code error;
    const auto status = std::filesystem::status(root, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        std::filesystem::create_directories(root);
        return;
    }
    if (error) {
        throw std::system_error(error, "cannot examine '" + root.string() + "'");
    }
    if (status.type() != std::filesystem::file_type::directory) {
        throw std::runtime_error("'" + root.string() + "' exists and is not a directory");
    }
    if (!std::filesystem::is_empty(root)) {
        throw std::runtime_error("'" + root.string() + "' is not empty; give a new or empty one");
    }
}

std::uint64_t ParseCount(const char* text) {
    std::uint64_t value = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    if (error != std::errc{} || stop != end || value == 0) {
        throw std::runtime_error(std::string("the count must be a positive whole number, not '") +
                                 text + "'");
    }
    return value;
}

// Creates a file of the given size below the open directory fd.
void MakeSparseFileAt(int fd, const char* name, std::uint64_t size, TTotals& totals) {
    const int file = openat(fd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (file < 0) {
        ThrowErrno("cannot create file", name);
    }
    if (size != 0 && ftruncate(file, static_cast<off_t>(size)) != 0) {
        const int error = errno;
        close(file);
        errno = error;
        ThrowErrno("cannot set the size of", name);
    }
    if (close(file) != 0) {
        ThrowErrno("cannot close", name);
    }
    ++totals.Files;
    totals.Bytes += size;
}

int OpenDirectory(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        ThrowErrno("cannot open", path);
    }
    return fd;
}

void MakeFlat(const std::string& root, std::uint64_t count, TTotals& totals) {
    const int fd = OpenDirectory(root);
    for (std::uint64_t i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "file-%07llu", static_cast<unsigned long long>(i));
        MakeSparseFileAt(fd, name, 0, totals);
    }
    close(fd);
}

void MakePhotos(const std::string& root, std::uint64_t count, TTotals& totals) {
    const int fd = OpenDirectory(root);
    TRandom random(kSeed);
    for (std::uint64_t i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%05llu.JPG", static_cast<unsigned long long>(i));
        MakeSparseFileAt(fd, name, random.Between(1 * kMiB, 60 * kMiB), totals);
    }
    close(fd);
}

void MakeAlbums(const std::string& root, std::uint64_t count, TTotals& totals) {
    TRandom random(kSeed);
    for (std::uint64_t i = 0; i < count; ++i) {
        // Names of different lengths, as artists and titles have: an item's records on the disc
        // take more or less with them.
        static const char* const kWords[] = {"Live", "Sessions", "Nocturne",   "of",         "the",
                                             "Rain", "Blue",     "Variations", "Remastered", "II"};
        std::string name = NumberedName("Album ", i, " -");
        for (std::uint64_t w = random.Between(1, 6); w > 0; --w) {
            name += std::string(" ") + kWords[random.Between(0, std::size(kWords) - 1)];
        }
        const std::string album = root + '/' + name;
        MakeFolder(album, totals);
        const int fd = OpenDirectory(album);
        const std::uint64_t tracks = random.Between(8, 16);
        for (std::uint64_t t = 1; t <= tracks; ++t) {
            MakeSparseFileAt(fd, NumberedName("", t, " - Track.flac").c_str(),
                             random.Between(15 * kMiB, 40 * kMiB), totals);
        }
        MakeSparseFileAt(fd, "album.cue", random.Between(1000, 4000), totals);
        MakeSparseFileAt(fd, "album.log", random.Between(2000, 20000), totals);
        MakeSparseFileAt(fd, "cover.jpg", random.Between(50000, 500000), totals);
        close(fd);
    }
}

void MakeFilms(const std::string& root, std::uint64_t count, TTotals& totals) {
    const int fd = OpenDirectory(root);
    TRandom random(kSeed);
    for (std::uint64_t i = 0; i < count; ++i) {
        MakeSparseFileAt(fd, NumberedName("Film ", i, ".mkv").c_str(),
                         random.Between(700 * kMiB, 4500 * kMiB), totals);
    }
    close(fd);
}

// Each level is made and opened relative to the one above: the chain is deeper than any path.
void MakeChain(const std::string& root, std::uint64_t depth, TTotals& totals) {
    int fd = OpenDirectory(root);
    for (std::uint64_t level = 0; level < depth; ++level) {
        if (mkdirat(fd, "d", 0755) != 0) {
            ThrowErrno("cannot create folder at depth", std::to_string(level + 1));
        }
        const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        if (next < 0) {
            ThrowErrno("cannot open folder at depth", std::to_string(level + 1));
        }
        fd = next;
        ++totals.Folders;
    }
    MakeSparseFileAt(fd, "bottom", kMiB, totals);
    close(fd);
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::string shape = argc > 1 && argv[1][0] == '-' ? argv[1] : "";
    const int first = shape.empty() ? 1 : 2;
    if ((shape != "" && shape != "--flat" && shape != "--chain" && shape != "--photos" &&
         shape != "--albums" && shape != "--films") ||
        argc < first + 1 || argc > first + 2) {
        std::cerr << "usage: " << (argc > 0 ? argv[0] : "make_scan_tree")
                  << " [--flat | --chain | --photos | --albums | --films] ROOT [COUNT]\n"
                     "Creates below ROOT, which must be missing or empty, COUNT (default "
                  << kDefaultFileCount << ") sparse files in " << kTopLevelFolders
                  << " nested folders;\n"
                     "with --flat, COUNT (default "
                  << kDefaultFlatCount
                  << ") empty files in ROOT itself;\n"
                     "with --chain, a chain of COUNT (default "
                  << kDefaultChainDepth
                  << ") nested folders with a file at the bottom;\n"
                     "with --photos, COUNT (default "
                  << kDefaultPhotoCount
                  << ") photos of 1 to 60 MB in ROOT itself;\n"
                     "with --albums, COUNT (default "
                  << kDefaultAlbumCount
                  << ") album folders of 8 to 16 tracks, a cue sheet, a log and a cover;\n"
                     "with --films, COUNT (default "
                  << kDefaultFilmCount << ") films of 0.7 to 4.5 GB in ROOT itself.\n";
        return 2;
    }
    try {
        const std::string root = argv[first];
        const bool counted = argc == first + 2;
        PrepareRoot(root);
        TTotals totals;
        if (shape == "--flat") {
            MakeFlat(root, counted ? ParseCount(argv[first + 1]) : kDefaultFlatCount, totals);
        } else if (shape == "--chain") {
            MakeChain(root, counted ? ParseCount(argv[first + 1]) : kDefaultChainDepth, totals);
        } else if (shape == "--photos") {
            MakePhotos(root, counted ? ParseCount(argv[first + 1]) : kDefaultPhotoCount, totals);
        } else if (shape == "--albums") {
            MakeAlbums(root, counted ? ParseCount(argv[first + 1]) : kDefaultAlbumCount, totals);
        } else if (shape == "--films") {
            MakeFilms(root, counted ? ParseCount(argv[first + 1]) : kDefaultFilmCount, totals);
        }
        const std::uint64_t fileCount =
            shape.empty() ? (counted ? ParseCount(argv[first + 1]) : kDefaultFileCount) : 0;
        TRandom random(kSeed);
        for (std::uint64_t t = 0; shape.empty() && t < kTopLevelFolders; ++t) {
            // The first folders take one more file each when the count does not divide evenly.
            const std::uint64_t share =
                fileCount / kTopLevelFolders + (t < fileCount % kTopLevelFolders ? 1 : 0);
            const std::string top = root + '/' + NumberedName("top", t, "");
            MakeFolder(top, totals);
            if (share > 0) {
                FillTopLevelFolder(top, share, random, totals);
            }
        }
        std::cout << "files: " << totals.Files << "\ndirectories: " << totals.Folders
                  << "\nbytes: " << totals.Bytes << '\n';
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "make_scan_tree: " << e.what() << '\n';
        return 1;
    }
}
