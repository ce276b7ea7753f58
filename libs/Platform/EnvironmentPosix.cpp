#include "Platform/Environment.h"

#include <cstdlib>

#include "Platform/NativeNames.h"

namespace Kvetra::Platform {

std::optional<std::wstring> EnvironmentVariable(const std::wstring& name) {
    const char* value = std::getenv(WideToNative(name).c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return NativeToWide(value);
}

}  // namespace Kvetra::Platform
