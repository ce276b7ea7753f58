#include "ListPattern.h"

#include <optional>

namespace Vantorel {
namespace {

// A number conversion of a pattern: "%d", "%3d", "%03d".
struct TConversion {
    std::size_t Length = 0;  // of the conversion in the pattern, its '%' included
    std::size_t Width = 0;
    bool Zeros = false;
};

// The conversion that starts at pattern[at], a '%'; nothing when it is none.
std::optional<TConversion> ConversionAt(const std::wstring& pattern, std::size_t at) {
    TConversion conversion;
    std::size_t k = at + 1;
    if (k < pattern.size() && pattern[k] == L'0') {
        conversion.Zeros = true;
        ++k;
    }
    for (; k < pattern.size() && pattern[k] >= L'0' && pattern[k] <= L'9'; ++k) {
        conversion.Width = conversion.Width * 10 + static_cast<std::size_t>(pattern[k] - L'0');
        if (conversion.Width > 64) {
            return std::nullopt;  // no name needs more
        }
    }
    if (k >= pattern.size() || pattern[k] != L'd') {
        return std::nullopt;
    }
    conversion.Length = k + 1 - at;
    return conversion;
}

}  // namespace

bool IsListPattern(const std::wstring& pattern) {
    bool number = false;
    for (std::size_t k = 0; k < pattern.size(); ++k) {
        if (pattern[k] != L'%') {
            continue;
        }
        if (k + 1 < pattern.size() && pattern[k + 1] == L'%') {
            ++k;
            continue;
        }
        const std::optional<TConversion> conversion = ConversionAt(pattern, k);
        if (!conversion) {
            return false;
        }
        number = true;
        k += conversion->Length - 1;
    }
    return number;
}

std::wstring MediumListPath(const std::wstring& pattern, std::size_t medium) {
    const std::wstring number = std::to_wstring(medium);
    std::wstring path;
    for (std::size_t k = 0; k < pattern.size(); ++k) {
        if (pattern[k] != L'%') {
            path += pattern[k];
        } else if (k + 1 < pattern.size() && pattern[k + 1] == L'%') {
            path += L'%';
            ++k;
        } else if (const std::optional<TConversion> conversion = ConversionAt(pattern, k)) {
            if (number.size() < conversion->Width) {
                path.append(conversion->Width - number.size(), conversion->Zeros ? L'0' : L' ');
            }
            path += number;
            k += conversion->Length - 1;
        } else {
            path += pattern[k];
        }
    }
    return path;
}

}  // namespace Vantorel
