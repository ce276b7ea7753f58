// A file that is only ever replaced whole: the new content is written beside it under a temporary
// name and then renamed over it, so a reader finds the old content or the new one, never a part.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace Kvetra::Platform {

class TAtomicFile {
  public:
    // Prepares to replace the file at path (relative to the current directory, or absolute); the
    // temporary file is path followed by a suffix that names this process. Touches nothing yet.
    explicit TAtomicFile(const std::wstring& path);
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // Replaces the file's content with content. Returns 0, or the system's error code (errno, or
    // GetLastError's on Windows) when the temporary file cannot be written or renamed (it is then
    // removed, and the file is as it was).
    // Allocates nothing and takes no lock, so it may run in a signal handler.
    int Replace(std::string_view content) const noexcept;

    // Removes the file. Returns 0 (also when there was none) or the system's error code.
    int Remove() const noexcept;

    // Whether the file could be replaced: creates the temporary file beside it and removes it
    // again, leaving the file itself untouched. Returns 0 or the system's error code.
    int Probe() const noexcept;

  private:
    struct TNames;
    std::unique_ptr<TNames> Names;
};

}  // namespace Kvetra::Platform
