// What reading a tree tells its caller besides the sizes: what could not be read, and how far it
// has got.
#pragma once

#include <cstdint>
#include <string>

namespace Kvetra {

class TReadListener {
  public:
    virtual ~TReadListener() = default;

    // A directory that could not be opened or listed, or an entry whose details could not be
    // looked up. path is the directory as the caller named it, then the names below it joined by
    // the platform's separator; reason is the system's own description of the failure. Reading
    // goes on with the rest. Called on the thread that started the reading, in listing order.
    virtual void CannotRead(const std::wstring& path, const std::wstring& reason) = 0;

    // How far reading has got: entries seen and bytes counted so far in this reading, and the
    // directory at work. Called from any reading thread, often (at least once per directory
    // listed), so it must be cheap and safe to call from several threads at once.
    virtual void Progress(std::uint64_t entries, std::uint64_t bytes,
                          const std::wstring& directory) = 0;
};

}  // namespace Kvetra
