// Questions about paths that the driver asks of the file system.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Kvetra::Platform {

// The separator that the program writes between a directory and a name, and that it recognises at
// the end of a path: the backslash on Windows, '/' on POSIX systems.
extern const wchar_t kPathSeparator;

// True exactly when the path names an existing directory. A relative path is taken relative to the
// current directory; symbolic links are followed. A missing path, a file and an empty path give
// false.
bool PathIsDirectoryW(const std::wstring& path);

// The bytes that name path in a list file that other programs read (rsync, xargs, xorriso): on
// POSIX systems the path's own bytes, exactly, whatever they are; on Windows its UTF-8 form.
std::string PathToListBytes(std::wstring_view path);

// The number of bytes PathToListBytes gives for name, without making them: what the name takes
// where it is stored as bytes (a disc image's directory records, a list file).
std::size_t ListByteCount(std::wstring_view name);

// The path back from the bytes that name it in a list file (PathToListBytes's inverse).
std::wstring ListBytesToPath(std::string_view bytes);

// The path in a form that compares equal to every other spelling of the same path: absolute
// (a relative one is taken from the current directory), with "." and ".." worked out and no
// doubled or final separator; on Windows in one letter case, as its file systems compare names.
// Links are not followed.
std::wstring ComparablePath(const std::wstring& path);

// True when the folder is the directory or lies below it, at any depth: the folders themselves are
// compared, after every link, not the spelling of their paths. False when either cannot be found.
bool FolderIsWithin(const std::wstring& folder, const std::wstring& directory);

}  // namespace Kvetra::Platform
