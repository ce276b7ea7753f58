// The volume parser on any argument: a number it returns is what the text says, read again with
// plain arithmetic, and anything else is one of its two errors.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Errors/Exceptions.h"
#include "FuzzInput.h"
#include "app/VolumeParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring argument = VantorelFuzz::WideArguments(data, size).front();
    try {
        const std::int64_t value = Vantorel::ParseVolume(argument);
        // A number without a unit, blanks and tabs before it: exactly the value its digits make.
        std::size_t at = argument.find_first_not_of(L" \t");
        if (at != std::wstring::npos &&
            argument.find_first_not_of(L"0123456789", at) == std::wstring::npos) {
            __int128 expected = 0;
            for (; at < argument.size(); ++at) {
                expected = expected * 10 + (argument[at] - L'0');
            }
            if (expected != value) {
                std::abort();
            }
        }
    } catch (const Kvetra::TAplThrowException&) {
    }
    return 0;
}
