// What the fuzz targets share: turning the fuzzer's bytes into the program's inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace VantorelFuzz {

// The bytes as wide text, two bytes a code unit (so every code unit, controls and surrogates
// included, can come up), a zero code unit ending one argument and starting the next.
inline std::vector<std::wstring> WideArguments(const std::uint8_t* data, std::size_t size) {
    std::vector<std::wstring> arguments(1);
    for (std::size_t k = 0; k + 1 < size; k += 2) {
        const auto unit = static_cast<wchar_t>(data[k] | (data[k + 1] << 8));
        if (unit == 0) {
            arguments.emplace_back();
        } else {
            arguments.back() += unit;
        }
    }
    return arguments;
}

}  // namespace VantorelFuzz
