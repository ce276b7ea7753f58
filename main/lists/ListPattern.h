// The name of each medium's list, made from the pattern the user gave with --span.
#pragma once

#include <cstddef>
#include <string>

namespace Vantorel {

// Whether pattern can name the lists of several media: it holds at least one number conversion,
// "%d", or one with a width, "%3d" (blanks before the number) or "%03d" (zeros), and no "%" but in
// those and in "%%", which stands for a percent sign.
bool IsListPattern(const std::wstring& pattern);

// The list of medium `medium` (from 1): the pattern with each number conversion replaced by the
// number, and each "%%" by "%". The pattern must be one (IsListPattern).
std::wstring MediumListPath(const std::wstring& pattern, std::size_t medium);

}  // namespace Vantorel
