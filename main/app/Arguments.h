// The operands of the command line: the directories, each checked as it is taken, and the volume,
// a number with its unit or the name of a medium.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "collection/Media.h"

namespace Vantorel {

// The directories of the operands (all but the last), each checked as soon as it is taken, so the
// first bad one in order is the one reported: raises TAplThrowException for fewer than two
// operands, and for a directory that does not exist (or is no directory).
std::vector<std::wstring> CheckedDirectories(const std::vector<std::wstring>& operands);

struct TVolume {
    std::int64_t Bytes = 0;               // greater than 0
    const TMediumType* Medium = nullptr;  // the medium named, or none for a number
};

// The volume of the last operand: a medium's name, or a number with its unit (ParseVolume). Raises
// TAplThrowException for what ParseVolume refuses and for a volume that is not greater than 0.
TVolume CheckedVolume(const std::wstring& argument);

}  // namespace Vantorel
