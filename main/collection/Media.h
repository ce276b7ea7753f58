// The recordable media whose exact capacities the program knows. This is the one table of them:
// the README and the man page show it too, and a test holds them to it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace Vantorel {

struct TMediumType {
    std::wstring_view Name;                    // how it is named in the volume's place
    std::array<std::wstring_view, 5> Aliases;  // other names it answers to (or empty)
    std::string_view Title;                    // as people write it: "DVD+R"
    // Bytes a blank medium holds: its sectors of 2048 bytes, as a disc image may fill them.
    std::int64_t Capacity;
};

// Every known medium, smallest first.
std::span<const TMediumType> MediumTypes();

// The medium whose name or alias is name, in any letter case; nullptr when there is none.
const TMediumType* FindMediumType(std::wstring_view name);

}  // namespace Vantorel
