// What the driver makes of what reading tells it: a warning on standard error for each directory
// or entry that could not be read (the first twenty, then how many more), and the progress line.
#pragma once

#include <cstdint>
#include <string>

#include "FileSystem/ReadListener.h"
#include "ProgressLine.h"

namespace Vantorel {

class TReadingWarnings final : public Kvetra::TReadListener {
  public:
    // How many warnings are shown before the rest are only counted.
    static constexpr std::uint64_t kShownWarnings = 20;

    explicit TReadingWarnings(TProgressLine& progress) : Progress_(progress) {}

    // "vantorel: cannot read '<path>': <reason>" on standard error, control characters as '?'.
    void CannotRead(const std::wstring& path, const std::wstring& reason) override;
    void Progress(std::uint64_t entries, std::uint64_t bytes,
                  const std::wstring& directory) override;

    // Says how many more could not be read than were shown, if any.
    void Finish();

    // How many directories and entries could not be read.
    std::uint64_t Failed() const { return Failures; }

  private:
    TProgressLine& Progress_;
    std::uint64_t Failures = 0;
};

}  // namespace Vantorel
