// A file that the program writes for other programs to read (the list of the chosen items), written
// so that it never lies about what it holds and never harms what it is written into.
//
// What the path names decides how it is written:
// - a regular file, or nothing yet: the file is replaced whole. The content goes into a temporary
//   file beside it, created exclusively under a name nobody can guess (so a link planted there
//   cannot redirect the write), with the mode a new file gets (an existing file's own mode when it
//   is replaced), and is then renamed over it. A reader finds the old content or the new one,
//   never a part. Symbolic links are followed to the file they lead to, which is replaced: the
//   links stay.
// - anything else that can be written (a pipe, a terminal, the null device, /dev/stdout; NUL and
//   CON on Windows), and the very file that standard output or standard error goes to: the content
//   is written into it as it is, appended, never replacing it. Such a target is written once, when
//   the run ends, since a reader of a pipe cannot take back what it was given.
// - a directory is refused.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace Kvetra::Platform {

class TOutputFile {
  public:
    enum class TKind {
        Replaced,   // a regular file, or a path where nothing is yet: replaced whole
        InPlace,    // a pipe, a device, or the file a standard stream goes to: written into
        Directory,  // refused
    };

    // Looks at what path (relative to the current directory, or absolute) names now, following
    // symbolic links, and prepares the names that writing needs. Creates and changes nothing.
    explicit TOutputFile(const std::wstring& path);
    ~TOutputFile();
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    TKind Kind() const;

    // Whether something is at the final path now (a link that leads nowhere is not).
    bool Exists() const;

    // The file that is written: the path with the links that lead to it followed (the path itself
    // when it is no link).
    std::wstring FinalPath() const;

    // The folder of FinalPath, where a replaced file's temporary goes.
    std::wstring FinalFolder() const;

    // Whether the file could be written: for a replaced file, a temporary file is created beside
    // it and removed again; for one written in place, whether it may be opened for writing (it is
    // not opened: a pipe would wait for its reader). Returns 0 or the system's error code (errno,
    // or GetLastError's on Windows); a directory gives the code for "is a directory".
    int Probe() const noexcept;

    // Writes first followed by second as the file's whole content (replaced), or into it (in
    // place). Returns 0 or the system's error code; a replaced file whose write failed is as it
    // was, and its temporary is gone. With mayWait false, a pipe that has no reader fails at once
    // instead of waiting for one. Allocates nothing and takes no lock, so it may run in a signal
    // handler.
    int Write(std::string_view first, std::string_view second = {},
              bool mayWait = true) const noexcept;

    // Removes a replaced file (0 also when there was none); does nothing to one written in place.
    // Returns 0 or the system's error code.
    int Remove() const noexcept;

    // Write in two steps, so that several files can change together: Stage writes the content
    // where it waits (a replaced file's temporary; one written in place keeps first and second,
    // which must outlive Publish), Publish makes it the file's (the rename; the write in place),
    // and Discard drops what waits. Each returns 0 or the system's error code. Publish and Discard
    // allocate nothing and may run in a signal handler.
    int Stage(std::string_view first, std::string_view second = {}) noexcept;
    int Publish() noexcept;
    void Discard() noexcept;

  private:
    struct TState;
    std::unique_ptr<TState> State;
};

}  // namespace Kvetra::Platform
