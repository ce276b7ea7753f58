// Names as the file system gives them: any bytes survive the trip to wide text and back, exactly.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Platform/NativeNames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string native(reinterpret_cast<const char*>(data), size);
    if (Kvetra::Platform::WideToNative(Kvetra::Platform::NativeToWide(native)) != native) {
        std::abort();
    }
    return 0;
}
